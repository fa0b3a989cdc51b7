#include "tools/casetool/GumLines.h"

#include "gum/GumLineInfo.h"
#include "model/DentalArchAssembly.h"
#include "model/ToothActor.h"
#include "model/ToothDataFile.h"
#include "platform/fs.h"
#include "tools/casetool/ArchBuilder.h"

#include <vtkSmartPointer.h>

namespace casetool {

bool GenerateGumLines(const std::string& caseFolder, std::string* error, std::string* writtenPath,
                      std::vector<int>* failed) {
    ToothDataFile file;
    if (!file.Read(files::FindPath(caseFolder, "toothdata.dat"))) {
        if (error) *error = file.GetLastError();
        return false;
    }
    bool written = false;
    {
        vtkSmartPointer<DentalArchAssembly> arch = BuildArchModel(file);
        // As at case open: the pose frames start at the collision frames.
        arch->ResetPoseAndMoveFrames();
        for (int slot = 0; slot < DentalArchAssembly::kSlotCount; ++slot) {
            ToothActor* tooth = arch->GetTooth(slot);
            if (tooth && !tooth->FindGumLine() && failed) failed->push_back(slot);
        }
        vtkSmartPointer<GumLineInfo> lines = GumLineInfo::New(0.4f);
        lines->SetDentalArch(arch);
        written = lines->RebuildAndSave(caseFolder, arch, error);
    }  // the model goes before the file whose meshes it uses
    if (written && writtenPath) *writtenPath = files::FindPath(caseFolder, "\\Working Folder\\GumLineInfo.gl");
    return written;
}

}  // namespace casetool
