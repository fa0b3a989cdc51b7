// The sample case built into a dental arch model, ready for collision tests.
#pragma once

#include "collision/CollMouthType.h"
#include "model/DentalArchAssembly.h"
#include "model/JawAssembly.h"
#include "model/ToothDataFile.h"
#include "tools/casetool/ArchBuilder.h"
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
    explicit SampleArch(bool rebuild = true, int count = 73,
                        const casetool::SampleOptions& options = casetool::SampleOptions()) {
        std::string error;
        file = casetool::BuildSampleCase(options, &error);
        if (!file) return;
        arch = casetool::BuildArchModel(*file);
        if (rebuild) arch->RebuildCollisionState(count);
    }
    ~SampleArch() {
        arch = nullptr;  // the model goes before the file whose meshes it uses
        file.reset();
    }
    CollMouthType* engine() const { return arch->GetCollisionEngine(); }
};

}  // namespace fixtures
