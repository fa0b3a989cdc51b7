// The sample case built into a dental arch model, ready for collision tests.
#pragma once

#include "collision/CollMouthType.h"
#include "model/DentalArchAssembly.h"
#include "model/JawAssembly.h"
#include "model/ToothDataFile.h"
#include "tools/casetool/SampleCase.h"

#include <vtkSmartPointer.h>

#include <memory>
#include <string>

namespace fixtures {

struct SampleArch {
    std::unique_ptr<ToothDataFile> file;
    vtkSmartPointer<DentalArchAssembly> arch;

    // Builds the model as opening a case does; with rebuild the buffers of
    // every tooth are built (count directions) on the worker threads.
    explicit SampleArch(bool rebuild = true, int count = 73) {
        std::string error;
        file = casetool::BuildSampleCase(casetool::SampleOptions(), &error);
        arch = vtkSmartPointer<DentalArchAssembly>::New();
        if (!file) return;
        arch->BuildFromToothData(file.get());
        arch->UpperJaw->SetMatrix(file->GetMatrix());
        arch->RebuildJawTransforms();
        arch->UpdateCollisionFrames();
        arch->RebuildCollidableGeometry();
        if (rebuild) arch->RebuildCollisionState(count);
    }
    ~SampleArch() {
        arch = nullptr;  // the model goes before the file whose meshes it uses
        file.reset();
    }
    CollMouthType* engine() const { return arch->GetCollisionEngine(); }
};

}  // namespace fixtures
