#include "treatment/TreatmentToolFactory.h"

#include "treatment/BookmarkDataManagerActors.h"
#include "treatment/TreatmentTimelineTool.h"

ITimelineTool* TreatmentToolFactory::CreateTimeline() {
    timeline = Keep(new TreatmentTimelineTool);
    timeline->SetBookmarkBar(bookmarkBar);
    return timeline;
}

IBookmarkBarTool* TreatmentToolFactory::CreateBookmarkBar() {
    bookmarkBar = Keep(new BookmarkDataManagerActors);
    if (timeline) timeline->SetBookmarkBar(bookmarkBar);
    return bookmarkBar;
}
