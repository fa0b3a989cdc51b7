// The treatment-plan package (.Rx): one upper-jaw plan, one lower-jaw plan,
// the case's Data.dat and (for cases of data version below 3.0) its
// toothbutton.tb behind a 300-byte header naming the case and the program
// version. Little-endian; no magic number:
//   0   char[10] case tag          10  char[10] program version text
//   20  char[52] upper plan name   72  int32 size
//   76  char[52] lower plan name   128 int32 size
//   132 char[52] "Data.dat"        184 int32 size
//   188 char[52] "toothbutton.tb"  240 int32 size
//   244 56 unused bytes (zero)     300 the contents in that order
// Names are NUL-terminated GBK text; an entry not packed has size 0 and an
// empty name.
#pragma once

#include "core/OpenCaseInfo.h"

class IPlanPackageInputs;

#include <array>
#include <string>

class TreatmentPlanPackage {
public:
    static constexpr int kHeaderSize = 300;
    static constexpr int kTagWidth = 10;
    static constexpr int kNameWidth = 52;
    static constexpr int kEntryCount = 4;

    TreatmentPlanPackage() = default;
    virtual ~TreatmentPlanPackage() = default;

    void SetUpArchPlanFile(const std::string& path) { upPlanPath_ = path; }
    void SetDownArchPlanFile(const std::string& path) { downPlanPath_ = path; }
    // The case folder: the one holding "Working Folder".
    void SetProgramFolder(const std::string& caseFolder) { caseFolder_ = caseFolder; }

    // The readers every packed file must pass (borrowed); without them the
    // files are packed as they are.
    void SetInputCheck(IPlanPackageInputs* inputs) { inputs_ = inputs; }

    // Writes the package (replacing the output only when complete). False
    // when it cannot be written or a file to pack is refused by its reader;
    // the reason is shown in a message box and kept in GetMessage().
    bool Write(const std::string& caseTag, const std::string& outputPath, const OpenCaseInfo& openCase);

    // Imports a package into the case folder: the plans under names made
    // unique in their jaw's plan folder, Data.dat and toothbutton.tb over the
    // case's own. The whole package is checked first; a refused package
    // changes no file. The outcome (the imported names, or why nothing was
    // imported) is shown in a message box and kept in GetMessage().
    bool Import(const std::string& packagePath, const OpenCaseInfo& openCase);

    // Names stored by the last import that held a plan of that jaw.
    const std::string& GetImportedUpArchPlan() const { return importedUp_; }
    const std::string& GetImportedDownArchPlan() const { return importedDown_; }

    const std::string& GetMessage() const { return message_; }
    // Message boxes are shown unless switched off (by callers that show the
    // text their own way).
    void SetShowMessages(bool show) { showMessages_ = show; }

    // Changes the plan name until no entry of the folder matching the pattern
    // ("*" and "*.*" match every name) bears it: "P" becomes "P(1)", "P(n)"
    // becomes "P(n+1)". Returns the free name.
    void SetPlanName(const std::string& name) { planName_ = name; }
    const std::string& GetPlanName() const { return planName_; }
    std::string MakeUniqueName(const std::string& folder, const std::string& pattern);

    // Six file names kept for the caller. SetFileName refuses (false) an
    // index outside 0..5; GetFileName gives "" there.
    static constexpr int kFileNameCount = 6;
    bool SetFileName(int index, const std::string& name);
    std::string GetFileName(int index) const;

    // The text after the last "." of the path's file name ("" without one):
    // a dot in a folder name is not an extension.
    static std::string GetExtension(const std::string& path);

private:
    bool WritePackage(const std::string& caseTag, const std::string& outputPath, const OpenCaseInfo& openCase);
    bool ImportPackage(const std::string& packagePath, const OpenCaseInfo& openCase);
    void ShowMessage();

    IPlanPackageInputs* inputs_ = nullptr;
    bool showMessages_ = true;
    std::string planName_;
    std::string importedUp_;
    std::string importedDown_;
    std::string caseFolder_;
    std::string downPlanPath_;
    std::string upPlanPath_;
    std::string message_;
    std::array<std::string, kFileNameCount> fileNames_;
};
