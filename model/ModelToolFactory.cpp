/*
 * Creates the overlay's two model tools, passing ownership to the caller; the remembered raw
 * pointers are valid only while that owner keeps them.
 */
#include "model/ModelToolFactory.h"

#include "model/ArchFormChartLibrary.h"
#include "model/JawBoneLibrary.h"

std::unique_ptr<IArchFormTool> ModelToolFactory::CreateArchFormTool() {
    auto library = std::make_unique<ArchFormChartLibrary>();
    chartLibrary = library.get();
    return library;
}

std::unique_ptr<IJawBoneTool> ModelToolFactory::CreateJawBoneTool() {
    auto library = std::make_unique<JawBoneLibrary>();
    jawBoneLibrary = library.get();
    return library;
}
