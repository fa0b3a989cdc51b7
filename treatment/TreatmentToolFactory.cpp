#include "treatment/TreatmentToolFactory.h"

#include "treatment/BookmarkDataManagerActors.h"
#include "treatment/TreatmentTimelineTool.h"

ITimelineTool* TreatmentToolFactory::CreateTimeline() { return new TreatmentTimelineTool; }
IBookmarkBarTool* TreatmentToolFactory::CreateBookmarkBar() { return new BookmarkDataManagerActors; }
