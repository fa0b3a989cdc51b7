/*
 * Finds the gum line of every tooth in a case, saves them in one file and reports the outcome as a
 * command. GenerateGumLines does the work on the model lent by WithCaseModel, and
 * GenGumLinesCommand turns its result and the list of failed slots into messages and an exit
 * status.
 */
#include "tools/casetool/GumLines.h"

#include "gum/GumLineInfo.h"
#include "model/DentalArchAssembly.h"
#include "model/ToothActor.h"
#include "model/ToothDataFile.h"
#include "platform/fs.h"
#include "tools/casetool/ArchBuilder.h"

#include <vtkSmartPointer.h>

#include <ostream>

namespace casetool {

bool GenerateGumLines(const std::string& caseFolder, std::string* error, std::string* writtenPath,
                      std::vector<int>* failed) {
    const bool written = WithCaseModel(caseFolder, error, [&](DentalArchAssembly& arch, ToothDataFile&) {
        for (int slot = 0; slot < DentalArchAssembly::kSlotCount; ++slot) {
            ToothActor* tooth = arch.GetTooth(slot);
            // The search stands before the test of failed, so it runs for each tooth even when the
            // caller wants no list.
            if (tooth && !tooth->FindGumLine() && failed) failed->push_back(slot);
        }
        vtkSmartPointer<GumLineInfo> lines = GumLineInfo::New(0.4f);
        lines->SetDentalArch(&arch);
        return lines->RebuildAndSave(caseFolder, &arch, error);
    });
    if (written && writtenPath) *writtenPath = files::FindPath(caseFolder, "\\Working Folder\\GumLineInfo.gl");
    return written;
}

int GenGumLinesCommand(const std::string& caseFolder, std::ostream& out, std::ostream& err) {
    std::string error, path;
    std::vector<int> failed;
    if (!GenerateGumLines(caseFolder, &error, &path, &failed)) {
        err << "casetool: " << error << "\n";
        return 1;
    }
    out << "gum lines written to " << path << "\n";
    if (failed.empty()) return 0;
    // A crown without an open border has no gum line: the gum cannot be built
    // around it, so the case is not ready.
    err << "casetool: no gum line found for teeth ";
    // These are slot indexes, not tooth numbers; slots 3 and 7 print as "3, 7". The file has been
    // written by now, although the status is 1.
    for (std::size_t i = 0; i < failed.size(); ++i) err << (i ? ", " : "") << failed[i];
    err << ": their crowns have no open border\n";
    return 1;
}

}  // namespace casetool
