// The name dialog of a plan package: the folder (by default the case's
// "TPplans") and the user's part of the package name; the package becomes
// folder + case number + "_" + name + ".rx". An empty name, a name with a
// character no file name may hold, or an existing package the user will not
// replace, keeps the dialog open.
#pragma once

#include "platform/ui.h"

#include <string>

class QLabel;
class QLineEdit;

class CDlgSaveRx : public Dialog {
public:
    enum { IDD = 268 };
    enum ControlId {
        kNameEdit = 1028,
        kPathLabel = 1163,
        kPrefixLabel = 1164,
        kBrowse = 1166,
        kPathCaption = 1281,
        kInstruction = 1282,
        kNameCaption = 1283,
    };
    static constexpr const char* kFirstName = "TP_Package1";
    static constexpr const char* kEmptyNameText = "Please Enter A Name For The Treatment Plan Package";

    explicit CDlgSaveRx(Window* parent = nullptr);
    ~CDlgSaveRx() override;

    void SetFolder(const std::string& folder) { folder_ = folder; }
    // The folder before OK; the whole package path after it.
    const std::string& GetFolder() const { return folder_; }
    void SetCaseNumber(const std::string& caseNumber) { caseNumber_ = caseNumber; }
    const std::string& GetTypedName() const { return typedName_; }

    BOOL OnInitDialog() override;
    void OnBrowse();
    void OnOK() override;
    // True unless the package file exists in the folder and the user
    // declines to replace it.
    bool CheckExisting(const std::string& folder, const std::string& pattern);

    QLineEdit* NameEdit() const { return nameEdit_; }
    QLabel* PathLabel() const { return pathLabel_; }
    QLabel* PrefixLabel() const { return prefixLabel_; }

protected:
    BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;

private:
    std::string PackageName() const { return caseNumber_ + "_" + typedName_ + ".rx"; }

    std::string folder_;
    std::string caseNumber_;
    std::string typedName_;
    QLineEdit* nameEdit_ = nullptr;
    QLabel* prefixLabel_ = nullptr;
    QLabel* pathLabel_ = nullptr;
};
