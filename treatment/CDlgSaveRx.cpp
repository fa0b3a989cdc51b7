/*
 * Asks for the folder and name of a plan package and turns them into one path, without writing the
 * package itself. The caller sets folder and case number before showing the dialog, since its
 * labels are filled once during setup. OK takes the typed name through the blank, character and
 * existing-file checks in turn, and a failed check leaves the dialog open. The folder member
 * changes its meaning on success: it then holds the full package path for the caller to fetch.
 */
#include "treatment/CDlgSaveRx.h"

#include "controls/DirDialog.h"
#include "platform/DialogButtons.h"
#include "treatment/CDlgSaveFile.h"
#include "treatment/PlanFileNames.h"

#include <QDialog>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

constexpr const char* kTitle = "Export Treatment Plan";

// Makes the folder ready for a file name to be appended: "D:/TPplans" becomes "D:/TPplans/", while
// one that already ends in either kind of slash is returned as it is, so repeated calls add
// nothing.
std::string WithSeparator(std::string folder) {
    if (folder.empty() || (folder.back() != '/' && folder.back() != '\\')) folder += '/';
    return folder;
}

// The object name is the control id in decimal, so the path label is found as "1163".
QLabel* Label(QWidget* parent, const char* text, int id) {
    auto* label = new QLabel(QString::fromUtf8(text), parent);
    label->setObjectName(QString::number(id));
    return label;
}

}  // namespace

CDlgSaveRx::CDlgSaveRx(Window* parent) : Dialog(kTitle, parent) {}

CDlgSaveRx::~CDlgSaveRx() = default;

BOOL CDlgSaveRx::OnInitDialog() {
    QDialog* d = GetDialogWidget();
    SetWindowText(kTitle);
    QLabel* instruction = Label(d, "Instruction：Choose the name and path of Treatment Plan Package", kInstruction);
    QLabel* pathCaption = Label(d, "Path: ", kPathCaption);
    pathLabel_ = Label(d, "", kPathLabel);
    pathLabel_->setText(QString::fromStdString(folder_));
    pathLabel_->setFrameShape(QFrame::StyledPanel);
    pathLabel_->setTextInteractionFlags(Qt::TextSelectableByMouse);
    QPushButton* browse = CommandButton(*this, d, "Browse", kBrowse, ReturnKey::GoesToDialog);
    QLabel* nameCaption = Label(d, "Name: ", kNameCaption);
    prefixLabel_ = Label(d, "00000_", kPrefixLabel);
    // Replaces the placeholder text; the prefix stays outside the edit, so the user cannot change
    // the case number.
    prefixLabel_->setText(QString::fromStdString(caseNumber_ + "_"));
    nameEdit_ = new QLineEdit(QString::fromUtf8(kFirstName), d);
    nameEdit_->setObjectName(QString::number(kNameEdit));
    QPushButton* ok = CommandButton(*this, d, "Ok", IDOK, ReturnKey::GoesToDialog);
    ok->setDefault(true);
    QPushButton* cancel = CommandButton(*this, d, "Cancel", IDCANCEL, ReturnKey::GoesToDialog);

    auto* grid = new QGridLayout;
    grid->addWidget(pathCaption, 0, 0);
    grid->addWidget(pathLabel_, 0, 1, 1, 2);
    grid->addWidget(browse, 0, 3);
    grid->addWidget(nameCaption, 1, 0);
    grid->addWidget(prefixLabel_, 1, 1);
    grid->addWidget(nameEdit_, 1, 2, 1, 2);
    grid->setColumnStretch(2, 1);
    QHBoxLayout* buttons = ButtonRowRight({ok, cancel});
    auto* layout = new QVBoxLayout(d);
    layout->addWidget(instruction);
    layout->addLayout(grid);
    layout->addLayout(buttons);
    d->resize(520, 150);
    nameEdit_->setFocus();
    return FALSE;  // the focus is set
}

BOOL CDlgSaveRx::OnCommand(WPARAM wParam, LPARAM lParam) {
    if (LOWORD(wParam) == kBrowse) {
        OnBrowse();
        return TRUE;
    }
    return Dialog::OnCommand(wParam, lParam);
}

// Cancelling the chooser changes nothing. Otherwise the label shows the path as chosen, and the
// separator is added only to the stored folder.
void CDlgSaveRx::OnBrowse() {
    DirDialog chooser;
    chooser.m_strWindowTitle = "Open file";
    if (!chooser.DoBrowse(nullptr)) return;
    folder_ = chooser.m_strPath;
    if (nameEdit_) typedName_ = nameEdit_->text().toStdString();
    if (pathLabel_) pathLabel_->setText(QString::fromStdString(folder_));
    folder_ = WithSeparator(folder_);
}

void CDlgSaveRx::OnOK() {
    // Stored before the checks because PackageName, used by CheckExisting and for the final path,
    // reads this member and not the edit.
    typedName_ = nameEdit_ ? nameEdit_->text().toStdString() : std::string();
    // A local copy, so that a refusal below leaves folder_ a plain folder.
    const std::string folder = WithSeparator(folder_);
    // Blanks alone would name the package by its case number only.
    if (planfiles::IsBlankName(typedName_)) {
        AppMessageBox(kEmptyNameText, MB_OK | MB_ICONWARNING);
        if (nameEdit_) nameEdit_->setFocus();
        return;
    }
    if (planfiles::HasBadCharacter(typedName_)) {
        AppMessageBox(CDlgSaveFile::kBadCharactersText, MB_OK);
        return;
    }
    if (!CheckExisting(folder, "*.*")) return;
    // Only now the folder gives way to the package path: a second OK after a
    // refusal builds the same path.
    folder_ = folder + PackageName();
    // With folder "D:/TPplans", case number "12345" and the name "TP_Package1", the caller now
    // gets "D:/TPplans/12345_TP_Package1.rx" from GetFolder.
    EndDialog(IDOK);
}

// Compares by the full package name, case number and ".rx" included, so typedName_ has to be
// current when this is called.
bool CDlgSaveRx::CheckExisting(const std::string& folder, const std::string& pattern) {
    return planfiles::ConfirmReplace(folder, pattern, PackageName());
}
