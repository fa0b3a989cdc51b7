#include "treatment/TreatmentToolFactory.h"

#include "treatment/BookmarkDataManagerActors.h"
#include "treatment/TreatmentTimelineTool.h"

ITimelineTool* TreatmentToolFactory::CreateTimeline() { return Keep(new TreatmentTimelineTool); }
IBookmarkBarTool* TreatmentToolFactory::CreateBookmarkBar() { return Keep(new BookmarkDataManagerActors); }
