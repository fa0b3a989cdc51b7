#include "model/ModelToolFactory.h"

#include "model/ArchFormChartLibrary.h"

IArchFormTool* ModelToolFactory::CreateArchFormTool() { return new ArchFormChartLibrary; }
