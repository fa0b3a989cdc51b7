// The dental arch model of a case built without a window, as opening the
// case does: jaws and teeth from the tooth data file, the upper jaw's
// placement, the collision adaptors' poses and local meshes.
#pragma once

#include "model/DentalArchAssembly.h"

#include <vtkSmartPointer.h>

#include <functional>
#include <string>

class ToothDataFile;

namespace casetool {

// The file keeps the meshes and must outlive the model.
vtkSmartPointer<DentalArchAssembly> BuildArchModel(ToothDataFile& file);

// Reads CASE/toothdata.dat, builds its model as opening the case does (the
// pose frames at the collision frames) and runs work on it; the model goes
// before the file whose meshes it uses. False with *error when the case
// cannot be read, else what work returns.
bool WithCaseModel(const std::string& caseFolder, std::string* error,
                   const std::function<bool(DentalArchAssembly& arch, ToothDataFile& file)>& work);

// Reads CASE/toothdata.dat, builds the model, rebuilds every tooth's height
// buffers (73 directions, one worker per tooth, all joined) and saves
// CASE/Working Folder/bufferdata.dat. False with *error on failure.
bool RebuildArchData(const std::string& caseFolder, std::string* error, std::string* writtenPath = nullptr);

}  // namespace casetool
