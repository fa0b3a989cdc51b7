#include "treatment/TreatmentToolFactory.h"

#include "treatment/TreatmentTimelineTool.h"

ITimelineTool* TreatmentToolFactory::CreateTimeline() { return new TreatmentTimelineTool; }
