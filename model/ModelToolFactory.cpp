#include "model/ModelToolFactory.h"

#include "model/ArchFormChartLibrary.h"
#include "model/JawBoneLibrary.h"

IArchFormTool* ModelToolFactory::CreateArchFormTool() { return new ArchFormChartLibrary; }
IJawBoneTool* ModelToolFactory::CreateJawBoneTool() { return new JawBoneLibrary; }
