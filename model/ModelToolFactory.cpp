#include "model/ModelToolFactory.h"

#include "model/ArchFormChartLibrary.h"
#include "model/JawBoneLibrary.h"

IArchFormTool* ModelToolFactory::CreateArchFormTool() { return chartLibrary = new ArchFormChartLibrary; }
IJawBoneTool* ModelToolFactory::CreateJawBoneTool() { return jawBoneLibrary = new JawBoneLibrary; }
