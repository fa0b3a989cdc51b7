/*
 * Lets the user pick a plan package, shows the plan names it carries and imports it into the case
 * folder. Browse stores the chosen path in a member, and the import works from that member, not
 * from the text box or the list. The case folder and the open case's data must be set before
 * Import is pressed, since both are handed to the package there.
 */
#include "treatment/CDlgDecompressFile.h"

#include "core/TreatmentPlanPackage.h"
#include "platform/DialogButtons.h"
#include "treatment/ImportedCaseFiles.h"
#include "treatment/PlanFileNames.h"

#include <QDialog>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>

#include <array>
#include <optional>

namespace {

constexpr const char* kCaption = "导入治疗方案";

}  // namespace

CDlgDecompressFile::CDlgDecompressFile(Window* parent) : Dialog(kCaption, parent) {}

CDlgDecompressFile::~CDlgDecompressFile() = default;

BOOL CDlgDecompressFile::OnInitDialog() {
    QDialog* d = GetDialogWidget();
    packageEdit_ = new QLineEdit(d);
    packageEdit_->setObjectName(QString::number(kPackageEdit));
    // Only Browse fills the path.
    packageEdit_->setReadOnly(true);
    planList_ = new QListWidget(d);
    planList_->setObjectName(QString::number(kPlanList));
    QPushButton* browse = CommandButton(*this, d, "浏览", kBrowse, ReturnKey::GoesToDialog);
    QPushButton* importButton = CommandButton(*this, d, "导  入", IDOK, ReturnKey::GoesToDialog);
    QPushButton* quit = CommandButton(*this, d, "退  出", IDCANCEL, ReturnKey::GoesToDialog);
    auto* grid = new QGridLayout(d);
    grid->addWidget(new QLabel(QStringLiteral("提示： 点击‘浏览’按钮选择所要导入的方案包"), d), 0, 0, 1, 3);
    grid->addWidget(packageEdit_, 1, 0, 1, 2);
    grid->addWidget(browse, 1, 2);
    grid->addWidget(new QLabel(QStringLiteral("以下是最终方案包中所包含的方案"), d), 2, 0, 1, 3);
    grid->addWidget(planList_, 3, 0, 1, 3);
    grid->addWidget(new QLabel(QStringLiteral("点击‘导入’按钮将上述方案导入到数据中"), d), 4, 0, 1, 3);
    grid->addWidget(
        new QLabel(QStringLiteral("说明： 方案包不能直接打开，需要先导入到数据中才能在软        件中打开"), d), 5, 0, 1, 3);
    grid->addWidget(importButton, 6, 1);
    grid->addWidget(quit, 6, 2);
    grid->setColumnStretch(0, 1);
    d->resize(460, 360);
    // The path outlives the widgets, so one chosen in an earlier run of the same object is shown
    // again and can be imported.
    packageEdit_->setText(QString::fromStdString(packagePath_));
    return TRUE;
}

BOOL CDlgDecompressFile::OnCommand(WPARAM wParam, LPARAM lParam) {
    if (LOWORD(wParam) == kBrowse) {
        OnBrowse();
        return TRUE;
    }
    // Import and Quit carry the standard IDOK and IDCANCEL, so they pass through to the base
    // class.
    return Dialog::OnCommand(wParam, lParam);
}

void CDlgDecompressFile::OnBrowse() {
    FileDialog dialog(true, std::string(), std::string(), OFN_HIDEREADONLY, "File(*.rx)|*.rx|", this);
    dialog.SetTitle("Select Open File");
    // Cancelling leaves the earlier path and list as they were.
    if (dialog.DoModal() != IDOK) return;
    // Kept before the header is read, so a package whose names cannot be read still counts as
    // chosen, and the import decides about it.
    packagePath_ = dialog.GetPathName();
    if (packageEdit_) packageEdit_->setText(QString::fromStdString(packagePath_));
    std::array<std::optional<std::string>, 2> names;
    if (!planfiles::ReadPackagePlanNames(packagePath_, &names) || !planList_) return;
    // A slot without a value names no plan and adds no row.
    for (const std::optional<std::string>& name : names)
        if (name) planList_->addItem(QString::fromStdString(*name));
}

void CDlgDecompressFile::OnOK() {
    // Nothing chosen yet: the dialog stays open so that Browse can still be used.
    if (packagePath_.empty()) {
        AppMessageBox(kChoosePackageText, MB_OK);
        return;
    }
    bool imported = false;
    {
        // The inner block destroys the package before the attachments are read again; the result
        // is declared outside to survive it.
        TreatmentPlanPackage package;
        package.SetProgramFolder(caseFolder_);
        imported = package.Import(packagePath_, openCase_);
    }
    // A refused package changed no file and the importer has said why; the
    // import is over either way.
    if (imported) ReloadImportedAttachments(case_, caseFolder_);
    EndDialog(IDOK);
}
