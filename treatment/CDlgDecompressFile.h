// A bare package import: Browse picks a .rx package and lists the plans its
// header names; Import brings the package into the case folder.
#pragma once

#include "core/OpenCaseInfo.h"
#include "platform/ui.h"

#include <string>

class PlanningCase;
class QLineEdit;
class QListWidget;

class CDlgDecompressFile : public Dialog {
public:
    enum { IDD = 258 };
    enum ControlId { kPackageEdit = 1028, kBrowse = 1138, kPlanList = 1141 };
    static constexpr const char* kChoosePackageText = "Please select the .rx file which you want to import!";

    explicit CDlgDecompressFile(Window* parent = nullptr);
    ~CDlgDecompressFile() override;

    void SetCaseFolder(const std::string& folder) { caseFolder_ = folder; }
    // The open case the package is checked against.
    void SetOpenCase(const OpenCaseInfo& openCase) { openCase_ = openCase; }
    // The open case whose replaced files an import reads again (borrowed).
    void SetCase(PlanningCase* openCase) { case_ = openCase; }
    const std::string& GetPackagePath() const { return packagePath_; }

    BOOL OnInitDialog() override;
    void OnBrowse();
    void OnOK() override;

    QListWidget* PlanList() const { return planList_; }
    QLineEdit* PackageEdit() const { return packageEdit_; }

protected:
    BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;

private:
    std::string caseFolder_;
    QListWidget* planList_ = nullptr;
    std::string packagePath_;
    QLineEdit* packageEdit_ = nullptr;
    OpenCaseInfo openCase_;
    PlanningCase* case_ = nullptr;
};
