#include "treatment/TreatmentToolFactory.h"

#include "treatment/BookmarkDataManagerActors.h"
#include "treatment/TreatmentTimelineTool.h"

std::unique_ptr<ITimelineTool> TreatmentToolFactory::CreateTimeline() {
    return Keep(std::make_unique<TreatmentTimelineTool>());
}

std::unique_ptr<IBookmarkBarTool> TreatmentToolFactory::CreateBookmarkBar() {
    return Keep(std::make_unique<BookmarkDataManagerActors>());
}
