/*
 * Lets the user bring a plan package into the case, or tick at most one saved plan per jaw to open
 * or delete. Jaw 0 is upper and 1 is lower, and the list, choice and plan name of a jaw are
 * reached through that index. Ticks and a browsed package both write the plan names, while ticks,
 * import and deletion set the choices. Import and Open both end with IDOK, so the caller reads the
 * choices and names afterwards in the same way. The case folder has to be set before the dialog is
 * shown, because the lists are filled during its setup.
 */
#include "treatment/CDlgLoadRx.h"

#include "app/PlanningCase.h"
#include "app/IPanelCaseParts.h"
#include "core/OpenCaseInfo.h"
#include "core/TreatmentPlanPackage.h"
#include "model/DentalArchAssembly.h"
#include "platform/DialogButtons.h"
#include "platform/fs.h"
#include "treatment/DialogFont.h"
#include "treatment/ImportedCaseFiles.h"
#include "treatment/PlanFileNames.h"
#include "treatment/PlanTickList.h"

#include <QDialog>
#include <QFont>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

#include <array>
#include <cstdio>
#include <optional>

namespace {

constexpr const char* kCaption = "导入治疗方案";
constexpr const char* kTitle = "Import Treatment Plan";
// One list's share of the starting width: two of them plus 80 make the dialog 880 wide.
constexpr int kColumnWidth = 400;

}  // namespace

using treatmentdialogs::PlanTickList;

CDlgLoadRx::CDlgLoadRx(Window* parent) : Dialog(kCaption, parent) {}

CDlgLoadRx::~CDlgLoadRx() = default;

QTableWidget* CDlgLoadRx::UpperList() const { return upperList_; }
QTableWidget* CDlgLoadRx::LowerList() const { return lowerList_; }

// An empty folder leaves the plan folder empty too, which OnInitDialog takes as the sign to leave
// both lists unfilled.
void CDlgLoadRx::SetCaseFolder(const std::string& folder) {
    caseFolder_ = folder;
    planFolder_ = folder.empty() ? std::string() : files::FindPath(folder, "Working Folder\\Treatment\\");
}

BOOL CDlgLoadRx::OnInitDialog() {
    QDialog* d = GetDialogWidget();
    SetWindowText(kTitle);

    auto* packageGroup = new QGroupBox(QStringLiteral("Click 'Browse', choose treatment plan package ( xxxxx.rx)"), d);
    packageGroup->setObjectName(QString::number(kPackageGroup));
    packageEdit_ = new QLineEdit(packageGroup);
    packageEdit_->setObjectName(QString::number(kPackageEdit));
    // Read-only, so the shown path can only come from Browse and stays in step with packagePath_,
    // which is what Import uses.
    packageEdit_->setReadOnly(true);
    QPushButton* browse = CommandButton(*this, packageGroup, "Browse", kBrowse, ReturnKey::GoesToDialog);
    QPushButton* importButton = CommandButton(*this, packageGroup, "Import", IDOK, ReturnKey::GoesToDialog);
    QPushButton* cancel = CommandButton(*this, packageGroup, "Cancel", IDCANCEL, ReturnKey::GoesToDialog);
    auto* packageLayout = new QGridLayout(packageGroup);
    packageLayout->addWidget(packageEdit_, 0, 0, 1, 3);
    packageLayout->addWidget(browse, 0, 3);
    packageLayout->setColumnStretch(0, 1);
    packageLayout->addWidget(importButton, 1, 2);
    packageLayout->addWidget(cancel, 1, 3);

    auto* listGroup = new QGroupBox(QStringLiteral("Choose treatment plan from TP list："), d);
    listGroup->setObjectName(QString::number(kListGroup));
    upperList_ = new PlanTickList(listGroup, kUpperList, "Upper Arch TP List", [this](int row) { OnUpperListClick(row); });
    lowerList_ = new PlanTickList(listGroup, kLowerList, "Lower Arch TP List", [this](int row) { OnLowerListClick(row); });
    QPushButton* open = CommandButton(*this, listGroup, "Open", kOpen, ReturnKey::GoesToDialog);
    QPushButton* remove = CommandButton(*this, listGroup, "Delete", kDelete, ReturnKey::GoesToDialog);
    // This Cancel has its own id beside the IDCANCEL of the package group; OnCommand leads it to
    // OnCancel as well.
    QPushButton* cancelLists = CommandButton(*this, listGroup, "Cancel", kCancelLists, ReturnKey::GoesToDialog);
    auto* lists = new QHBoxLayout;
    lists->addWidget(upperList_);
    lists->addWidget(lowerList_);
    QHBoxLayout* listButtons = ButtonRowRight({open, remove, cancelLists});
    auto* listLayout = new QVBoxLayout(listGroup);
    listLayout->addLayout(lists, 1);
    listLayout->addLayout(listButtons);

    // The bold font is for the two group titles only: their controls keep
    // the dialog's.
    const QFont bold = treatmentdialogs::HeadlineFont();
    // Each property set by hand, so the controls do not inherit the bold one.
    QFont plain = d->font();
    plain.setFamily(plain.family());
    plain.setPointSizeF(plain.pointSizeF());
    plain.setBold(false);
    // The group's font passes down to its children, so the plain font is set on them after the
    // group's. Direct children are enough, since deeper widgets such as a table's headers take
    // theirs from their parent. The loop has to follow the creation of the controls, or it would
    // miss them.
    for (QGroupBox* group : {packageGroup, listGroup}) {
        group->setFont(bold);
        for (QWidget* child : group->findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly))
            child->setFont(plain);
    }

    auto* layout = new QVBoxLayout(d);
    layout->addWidget(packageGroup);
    layout->addWidget(listGroup, 1);
    d->resize(2 * kColumnWidth + 80, 460);

    // The signal gives the changed cell, but the handlers need only its row. With the dialog as
    // context object, the connections end when it is destroyed.
    QObject::connect(upperList_, &QTableWidget::itemChanged, d,
                     [this](QTableWidgetItem* item) { OnUpperListChanged(item->row()); });
    QObject::connect(lowerList_, &QTableWidget::itemChanged, d,
                     [this](QTableWidgetItem* item) { OnLowerListChanged(item->row()); });

    if (!planFolder_.empty()) {
        FillList(0);
        FillList(1);
    }
    return TRUE;
}

// Only the ids without a standard meaning are handled here. Import carries IDOK and goes to the
// base class with the rest.
BOOL CDlgLoadRx::OnCommand(WPARAM wParam, LPARAM lParam) {
    switch (LOWORD(wParam)) {
    case kOpen: OnOpen(); return TRUE;
    case kCancelLists: OnCancel(); return TRUE;
    case kDelete: OnDelete(); return TRUE;
    case kBrowse: OnBrowse(); return TRUE;
    default: return Dialog::OnCommand(wParam, lParam);
    }
}

void CDlgLoadRx::FillList(int jaw) {
    // The folder is listed directly: the process's current directory stays.
    // Plans of the older program carry "上" or "下" and are listed too.
    List(jaw)->Fill(planfiles::ListJawPlans(planfiles::JawFolder(caseFolder_, jaw), jaw, true));
}

// Choice and PlanName return references, so the list works on this jaw's own members. The lists
// are null until OnInitDialog has run, hence the test.
void CDlgLoadRx::ListChanged(int jaw, int row) {
    if (List(jaw)) List(jaw)->Ticked(row, Choice(jaw), PlanName(jaw));
}

void CDlgLoadRx::ListClick(int jaw, int row) {
    if (List(jaw)) List(jaw)->BoxPressed(row, Choice(jaw));
}

// Only remembers the package and previews its plan names; nothing is imported until OnOK. Leaving
// the file dialog without a choice keeps the earlier path and names.
void CDlgLoadRx::OnBrowse() {
    FileDialog dialog(true, std::string(), std::string(), OFN_HIDEREADONLY, "File(*.rx)|*.rx|", this);
    dialog.SetTitle("Select Open File");
    if (dialog.DoModal() != IDOK) return;
    packagePath_ = dialog.GetPathName();
    if (packageEdit_) packageEdit_->setText(QString::fromStdString(packagePath_));
    ReadPackageNames(packagePath_);
}

void CDlgLoadRx::ReadPackageNames(const std::string& path) {
    // A package that cannot be read whole up to its header leaves the names.
    std::array<std::optional<std::string>, 2> names;
    if (!planfiles::ReadPackagePlanNames(path, &names)) return;
    // A jaw the package has no name for keeps its current one: with only names[1] filled, the
    // lower name changes and the upper stays.
    for (int jaw = 0; jaw < 2; ++jaw)
        if (names[jaw]) PlanName(jaw) = *names[jaw];
}

// The Import button: refuses without a browsed path, otherwise imports and closes the dialog with
// both jaws marked for opening.
void CDlgLoadRx::OnOK() {
    if (packagePath_.empty()) {
        AppMessageBox(kChoosePackageText, MB_OK);
        return;
    }
    {
        // Without an open case the import gets a default OpenCaseInfo instead of the case's
        // versions and number.
        const OpenCaseInfo openCase = case_ ? OpenCaseInfo(case_->GetProgramVersion(), case_->GetCaseNumber(),
                                                           case_->GetDataVersion())
                                            : OpenCaseInfo();
        // The inner block destroys the package before the attachments are reloaded and the dialog
        // ends.
        TreatmentPlanPackage package;
        package.SetProgramFolder(caseFolder_);
        package.Import(packagePath_, openCase);
        // The names the import reports replace those previewed by Browse or set by a tick.
        upperPlanName_ = package.GetImportedUpArchPlan();
        lowerPlanName_ = package.GetImportedDownArchPlan();
    }
    ReloadAttachments();
    // Here 0 is not a row of the list: any value from 0 up tells the caller to open the plan named
    // for that jaw.
    upperChoice_ = 0;
    lowerChoice_ = 0;
    // With the path cleared, another import needs a new Browse first.
    packagePath_.clear();
    if (packageEdit_) packageEdit_->clear();
    EndDialog(IDOK);
}

void CDlgLoadRx::ReloadAttachments() { ReloadImportedAttachments(case_, caseFolder_); }

// One ticked jaw is enough: with upper -1 and lower 2, the dialog closes and only the lower plan
// counts as chosen.
void CDlgLoadRx::OnOpen() {
    if (upperChoice_ < 0 && lowerChoice_ < 0) {
        AppMessageBox(kChooseToOpenText, MB_OK);
        return;
    }
    EndDialog(IDOK);
}

// One confirmation covers the ticked plans of both jaws. The dialog stays open afterwards with the
// shortened lists.
void CDlgLoadRx::OnDelete() {
    if (upperChoice_ < 0 && lowerChoice_ < 0) {
        AppMessageBox(kChooseToDeleteText, MB_OK);
        return;
    }
    if (AppMessageBox(kConfirmDeleteText, MB_OKCANCEL) != IDOK) return;
    DeleteChosen(0);
    DeleteChosen(1);
}

void CDlgLoadRx::DeleteChosen(int jaw) {
    const int row = Choice(jaw);
    // OnDelete calls this for both jaws although perhaps only one has a tick.
    if (row < 0) return;
    QTableWidget* list = List(jaw);
    // The file of the ticked row goes, whatever plan name a browsed package
    // put in the jaw's name since.
    if (list && list->item(row, 0)) {
        // The name is copied out first, because removeRow destroys the item that holds it.
        const std::string name = list->item(row, 0)->text().toStdString();
        // A failed deletion is not reported; the row goes all the same.
        if (planfiles::IsPlainName(name))
            std::remove(files::JoinPath(planfiles::JawFolder(caseFolder_, jaw), name).c_str());
        list->removeRow(row);
    }
    // The rows below move up after a removal: with row 1 gone, the former row 2 is row 1, so a
    // kept index would point at another plan.
    Choice(jaw) = -1;
}

// Ticked choices and names stay in the members, so the caller has to go by the dialog's result
// before using them.
void CDlgLoadRx::OnCancel() { Dialog::OnCancel(); }
