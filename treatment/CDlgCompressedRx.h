// The plan package export: the case's saved plans in an upper and a lower
// list, at most one ticked in each; Export asks for the package's folder and
// name and writes the ticked plans, the doctor's notes and the attachment
// file into one .rx package.
#pragma once

#include "core/OpenCaseInfo.h"
#include "platform/ui.h"

#include <string>

class IToothButtonCollection;
class QTableWidget;
namespace treatmentdialogs {
class PlanTickList;
}

class CDlgCompressedRx : public Dialog {
public:
    enum { IDD = 257 };
    enum ControlId {
        kExport = 3,
        kUpperList = 1135,
        kLowerList = 1136,
        kOnlyOneText = 1253,
        kExplanationText = 1254,
        kInstructionLabel = 1255,
        kExplanationLabel = 1256,
    };
    static constexpr const char* kNothingTickedText = "Please Add the treatment plan which you want to export!";

    explicit CDlgCompressedRx(Window* parent = nullptr);
    ~CDlgCompressedRx() override;

    void SetCaseInfo(const std::string& caseFolder, const std::string& caseNumber);
    // The open case's program version, number and data version, which the
    // package records.
    void SetOpenCase(const OpenCaseInfo& openCase) { openCase_ = openCase; }
    // The open case's attachments (borrowed), which read the attachment data
    // of the packed files; without them only the plans' poses and the notes
    // are checked.
    void SetAttachments(const IToothButtonCollection* attachments) { attachments_ = attachments; }

    int GetUpperChoice() const { return upperChoice_; }
    int GetLowerChoice() const { return lowerChoice_; }
    const std::string& GetUpArchPlanName() const { return upperPlanName_; }
    const std::string& GetDownArchPlanName() const { return lowerPlanName_; }
    bool IsRefused() const { return refused_ != 0; }

    BOOL OnInitDialog() override;
    void OnUpperListChanged(int row);
    void OnLowerListChanged(int row);
    void OnUpperListClick(int row);
    void OnLowerListClick(int row);
    // Nothing ticked: a message and the dialog stays; else the name dialog,
    // the package written on its OK, and the dialog ends either way.
    void OnExportButton();
    void ExportPackage();
    // Return does not close the dialog.
    void OnOK() override {}

    QTableWidget* UpperList() const;
    QTableWidget* LowerList() const;

protected:
    BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;

private:
    int refused_ = 0;
    std::string caseNumber_;
    int upperChoice_ = -1;
    int lowerChoice_ = -1;
    std::string lowerPlanName_;
    std::string upperPlanName_;
    std::string caseFolder_;
    OpenCaseInfo openCase_;
    const IToothButtonCollection* attachments_ = nullptr;
    treatmentdialogs::PlanTickList* lowerList_ = nullptr;
    treatmentdialogs::PlanTickList* upperList_ = nullptr;
};
