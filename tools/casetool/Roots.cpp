#include "tools/casetool/Roots.h"

#include "gum/GumLineInfo.h"
#include "model/DentalArchAssembly.h"
#include "model/IArchCase.h"
#include "model/ToothActor.h"
#include "model/ToothDataFile.h"
#include "model/ToothRoot.h"
#include "platform/fs.h"
#include "tools/casetool/ArchBuilder.h"

#include <vtkSmartPointer.h>

namespace casetool {

namespace {

// What the root file's writer reads of the open case.
class FolderCase : public IArchCase {
public:
    FolderCase(DentalArchAssembly* arch, std::string folder, std::string number)
        : arch_(arch), folder_(std::move(folder)), number_(std::move(number)) {}
    DentalArchAssembly* GetDentalArch() override { return arch_; }
    std::string GetCaseFolder() const override { return folder_; }
    std::string GetCaseNumber() const override { return number_; }

private:
    // Borrowed, not owned: the model must outlive this object.
    DentalArchAssembly* arch_;
    std::string folder_, number_;
};

}  // namespace

bool GenerateRoots(const std::string& caseFolder, std::string* error) {
    return WithCaseModel(caseFolder, error, [&](DentalArchAssembly& arch, ToothDataFile& file) {
        FolderCase open(&arch, caseFolder, file.GetCaseNumber());
        arch.SetCase(&open);
        vtkSmartPointer<GumLineInfo> lines = GumLineInfo::New(0.4f);
        lines->SetDentalArch(&arch);
        lines->LoadFile(caseFolder);
        // Stays false when the gum lines do not load, so both paths reach the detaching step
        // below.
        bool written = false;
        if (!lines->IsLoaded()) {
            if (error) *error = "the case has no readable gum-line file";
        } else {
            for (int slot = 1; slot < DentalArchAssembly::kSlotCount; ++slot) {
                ToothActor* tooth = arch.GetTooth(slot);
                ToothRoot* root = tooth ? arch.GetRootAssembly()->GetRoot(slot) : nullptr;
                // An empty slot gives a null root here and is passed over, not treated as an
                // error.
                if (!root) continue;
                root->SetTooth(tooth);
                root->SetGumLineInfo(lines);
                root->BuildFromGumLine();
            }
            written = arch.SaveRootFile(0, error);
        }
        // The model holds a pointer to a local object, so it is cleared before that object goes
        // out of scope.
        arch.SetCase(nullptr);
        return written;
    });
}

}  // namespace casetool
