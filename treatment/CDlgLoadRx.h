// The plan import and open dialog: imports a treatment-plan package (.rx)
// into the case, or lets the user tick one saved plan of each jaw to open,
// or deletes the ticked plans. After OK the panel opens, per jaw, the plan
// named here when its choice is 0 or more.
#pragma once

#include "platform/ui.h"

#include <string>

class PlanningCase;
class QLineEdit;
class QTableWidget;
namespace treatmentdialogs {
class PlanTickList;
}

class CDlgLoadRx : public Dialog {
public:
    enum { IDD = 252 };
    enum ControlId {
        kOpen = 3,
        kCancelLists = 4,
        kPackageEdit = 1028,
        kUpperList = 1135,
        kLowerList = 1136,
        kDelete = 1144,
        kBrowse = 1250,
        kPackageGroup = 1251,
        kListGroup = 1252,
    };

    static constexpr const char* kChooseToOpenText = "Please Choose the Treatment Plans Which You Want to Open!";
    static constexpr const char* kChooseToDeleteText = "Please Choose the Treatment Plans Which You Want to Delete!";
    static constexpr const char* kChoosePackageText = "Please select the .rx file which you want to import!";
    static constexpr const char* kConfirmDeleteText = "Sure you want to delete the selected treatment plans ?";

    explicit CDlgLoadRx(Window* parent = nullptr);
    ~CDlgLoadRx() override;

    void SetCaseFolder(const std::string& folder);
    // Not owned; the open case's versions and attachments come from it.
    void SetCase(PlanningCase* openCase) { case_ = openCase; }

    // Rows of the ticked plans (-1 none) and the plans to open.
    int GetUpperChoice() const { return upperChoice_; }
    int GetLowerChoice() const { return lowerChoice_; }
    const std::string& GetUpArchPlanName() const { return upperPlanName_; }
    const std::string& GetDownArchPlanName() const { return lowerPlanName_; }
    const std::string& GetPlanFolder() const { return planFolder_; }
    const std::string& GetPackagePath() const { return packagePath_; }

    BOOL OnInitDialog() override;
    void OnBrowse();
    void OnOK() override;  // Import
    void OnOpen();
    void OnDelete();
    void OnCancel() override;
    // A tick makes the row the list's choice and unticks the list's others.
    void OnUpperListChanged(int row) { ListChanged(0, row); }
    void OnLowerListChanged(int row) { ListChanged(1, row); }
    // A click on a ticked row's box is about to untick it.
    void OnUpperListClick(int row) { ListClick(0, row); }
    void OnLowerListClick(int row) { ListClick(1, row); }

    QTableWidget* UpperList() const;
    QTableWidget* LowerList() const;
    QLineEdit* PackageEdit() const { return packageEdit_; }

protected:
    BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;

private:
    treatmentdialogs::PlanTickList* List(int jaw) const { return jaw == 0 ? upperList_ : lowerList_; }
    int& Choice(int jaw) { return jaw == 0 ? upperChoice_ : lowerChoice_; }
    std::string& PlanName(int jaw) { return jaw == 0 ? upperPlanName_ : lowerPlanName_; }
    void ListChanged(int jaw, int row);
    void ListClick(int jaw, int row);
    void FillList(int jaw);
    void ReadPackageNames(const std::string& path);
    void ReloadAttachments();
    void DeleteChosen(int jaw);

    PlanningCase* case_ = nullptr;
    std::string caseFolder_;
    int lowerChoice_ = -1;
    int upperChoice_ = -1;
    std::string upperPlanName_;
    std::string lowerPlanName_;
    std::string planFolder_;
    treatmentdialogs::PlanTickList* lowerList_ = nullptr;
    treatmentdialogs::PlanTickList* upperList_ = nullptr;
    std::string packagePath_;
    QLineEdit* packageEdit_ = nullptr;
};
