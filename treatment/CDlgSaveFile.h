// The plan-name dialog: proposes the next free plan name of a jaw's plan
// folder ("12345UJ_Tp4" after "12345UJ_Tp3") and, when shown, lets the user
// name the plan: the case number and jaw code stay fixed in front, the name
// may be neither blank nor hold a character a file name cannot, and an
// existing plan of the same name is replaced only when the user agrees.
#pragma once

#include "platform/ui.h"

#include <string>

class QLabel;
class QLineEdit;

class CDlgSaveFile : public Dialog {
public:
    enum { IDD = 204 };
    enum ControlId { kFolderEdit = 1028, kNameEdit = 1035, kPrefixLabel = 1162 };

    static constexpr const char* kBadCharactersText =
        "These Symbols Cannot Be Included In File Name: \\ * ? /＜ ＞ ｜";
    static constexpr const char* kEmptyNameText = "Please Enter A Name For The Treatment Plan";
    static constexpr const char* kReplaceText = "There Is a File With The Same Name, Replease It?";

    explicit CDlgSaveFile(Window* parent = nullptr);
    ~CDlgSaveFile() override;

    // 0 upper ("UJ"), 1 lower ("LJ"); every caller sets it.
    void SetJaw(int jaw) { jaw_ = jaw; }
    int GetJaw() const { return jaw_; }
    void SetCaseNumber(const std::string& caseNumber) { caseNumber_ = caseNumber; }
    const std::string& GetCaseNumber() const { return caseNumber_; }

    // Keeps the folder and proposes the next free name in it.
    void SetFolder(const std::string& folder);
    const std::string& GetFolder() const { return folder_; }
    // The proposed name after SetFolder, the confirmed name after OK.
    const std::string& GetFullName() const { return fullName_; }
    const std::string& GetTypedName() const { return typedName_; }

    // The full name becomes case number + jaw code + "_Tp" + one more than
    // the highest number of the folder's plans of that scheme; returned.
    std::string ProposeName(const std::string& folder, const std::string& pattern);
    // The prefix label's text and the name edit's trimmed, kept as the full name.
    std::string GetFileName();
    // True unless a file of the full name exists and the user declines to
    // replace it.
    bool CheckExisting(const std::string& folder, const std::string& pattern);

    BOOL OnInitDialog() override;
    void OnOK() override;

    QLineEdit* NameEdit() const { return nameEdit_; }
    QLineEdit* FolderEdit() const { return folderEdit_; }
    QLabel* PrefixLabel() const { return prefixLabel_; }

private:
    std::string JawCode() const { return jaw_ == 1 ? "LJ" : "UJ"; }

    int jaw_ = 0;
    std::string caseNumber_;
    std::string fullName_;
    std::string typedName_;
    std::string folder_;
    QLineEdit* nameEdit_ = nullptr;
    QLabel* prefixLabel_ = nullptr;
    QLineEdit* folderEdit_ = nullptr;
};
