/*
 * Lets the user tick one saved plan per jaw and packs the choice into a package. Ticks in the two
 * lists are passed on to the handlers here, which keep each jaw's row and plan name in members;
 * the export reads those members and not the lists. A row of -1 means that the jaw takes no part.
 * SetCaseInfo has to be called before the dialog opens, because the lists are filled during its
 * initialisation.
 */
#include "treatment/CDlgCompressedRx.h"

#include "core/TreatmentPlanPackage.h"
#include "platform/DialogButtons.h"
#include "platform/fs.h"
#include "treatment/CDlgSaveRx.h"
#include "treatment/DialogFont.h"
#include "treatment/PlanFileNames.h"
#include "treatment/PlanPackageInputs.h"
#include "treatment/PlanTickList.h"

#include <QDialog>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

constexpr const char* kCaption = "导出治疗方案";
constexpr const char* kTitle = "Export Treatment Plan";

QLabel* Static(QWidget* parent, const char* text, int id) {
    auto* label = new QLabel(QString::fromUtf8(text), parent);
    label->setObjectName(QString::number(id));
    label->setFont(treatmentdialogs::HeadlineFont());
    label->setWordWrap(true);
    return label;
}

}  // namespace

using treatmentdialogs::PlanTickList;

CDlgCompressedRx::CDlgCompressedRx(Window* parent) : Dialog(kCaption, parent) {}

CDlgCompressedRx::~CDlgCompressedRx() = default;

QTableWidget* CDlgCompressedRx::UpperList() const { return upperList_; }
QTableWidget* CDlgCompressedRx::LowerList() const { return lowerList_; }
// The list works on the dialog's own choice and plan name, the same members ExportPackage reads
// later. The press handlers below hand over the choice only.
void CDlgCompressedRx::OnUpperListChanged(int row) { upperList_->Ticked(row, upperChoice_, upperPlanName_); }
void CDlgCompressedRx::OnLowerListChanged(int row) { lowerList_->Ticked(row, lowerChoice_, lowerPlanName_); }
void CDlgCompressedRx::OnUpperListClick(int row) { upperList_->BoxPressed(row, upperChoice_); }
void CDlgCompressedRx::OnLowerListClick(int row) { lowerList_->BoxPressed(row, lowerChoice_); }

void CDlgCompressedRx::SetCaseInfo(const std::string& caseFolder, const std::string& caseNumber) {
    caseFolder_ = caseFolder;
    caseNumber_ = caseNumber;
}

BOOL CDlgCompressedRx::OnInitDialog() {
    QDialog* d = GetDialogWidget();
    SetWindowText(kTitle);
    QLabel* instruction = Static(d, "Instruction:", kInstructionLabel);
    QLabel* onlyOne = Static(d, "Only one treatment plan for each jaw can be chosen for Export.", kOnlyOneText);
    QLabel* explanation = Static(d, "Explanation:", kExplanationLabel);
    QLabel* explanationText = Static(
        d,
        "Export treatment plan means packing the treatment plan which saved in TP list into a TP package for "
        "transmission purpose.",
        kExplanationText);
    upperList_ = new PlanTickList(d, kUpperList, "Upper Arch TP List", [this](int row) { OnUpperListClick(row); });
    lowerList_ = new PlanTickList(d, kLowerList, "Lower Arch TP List", [this](int row) { OnLowerListClick(row); });
    QPushButton* exportButton = CommandButton(*this, d, "Export Treatment Plan", kExport, ReturnKey::GoesToDialog);
    QPushButton* cancel = CommandButton(*this, d, "Cancel", IDCANCEL, ReturnKey::GoesToDialog);

    auto* lists = new QHBoxLayout;
    lists->addWidget(upperList_);
    lists->addWidget(lowerList_);
    auto* texts = new QVBoxLayout;
    for (QLabel* label : {instruction, onlyOne, explanation, explanationText}) texts->addWidget(label);
    QHBoxLayout* buttons = ButtonRowRight({exportButton, cancel});
    auto* layout = new QVBoxLayout(d);
    layout->addLayout(lists, 1);
    layout->addLayout(texts);
    layout->addLayout(buttons);
    d->resize(880, 460);

    // Connected before the lists are filled, so an item change signalled during filling already
    // reaches the handlers; the list pointers must be set by then. The dialog widget is the
    // context object, so the connections end with it.
    QObject::connect(upperList_, &QTableWidget::itemChanged, d,
                     [this](QTableWidgetItem* item) { OnUpperListChanged(item->row()); });
    QObject::connect(lowerList_, &QTableWidget::itemChanged, d,
                     [this](QTableWidgetItem* item) { OnLowerListChanged(item->row()); });

    // Without a case folder both lists stay empty, and Export can only answer with the
    // nothing-ticked message. Jaw index 0 is the upper and 1 the lower, here as in ExportPackage.
    if (!caseFolder_.empty()) {
        // Only the plans of this program's naming: the package stores plans
        // under their names, and the importer files them by "UJ" and "LJ".
        upperList_->Fill(planfiles::ListJawPlans(planfiles::JawFolder(caseFolder_, 0), 0, false));
        lowerList_->Fill(planfiles::ListJawPlans(planfiles::JawFolder(caseFolder_, 1), 1, false));
    }
    return TRUE;
}

BOOL CDlgCompressedRx::OnCommand(WPARAM wParam, LPARAM lParam) {
    if (LOWORD(wParam) == kExport) {
        OnExportButton();
        return TRUE;
    }
    // Other commands, Cancel among them, are left to the base class.
    return Dialog::OnCommand(wParam, lParam);
}

void CDlgCompressedRx::OnExportButton() {
    // Cleared on each attempt; otherwise one refusal would keep the dialog open even after a plan
    // has been ticked.
    refused_ = 0;
    ExportPackage();
    if (!refused_) EndDialog(IDOK);
}

void CDlgCompressedRx::ExportPackage() {
    // One jaw is enough: with an upper choice of 2 and a lower of -1 the package gets the upper
    // plan alone. Only -1 for both is refused.
    if (upperChoice_ < 0 && lowerChoice_ < 0) {
        AppMessageBox(kNothingTickedText, MB_OK);
        refused_ = 1;
        return;
    }
    CDlgSaveRx names(this);
    names.SetFolder(files::FindPath(caseFolder_, "TPplans\\"));
    names.SetCaseNumber(caseNumber_);
    // Cancelling the name dialog writes nothing and leaves refused_ at 0, so OnExportButton closes
    // this dialog too.
    if (names.DoModal() != IDOK) return;
    TreatmentPlanPackage package;
    // A jaw without a tick has no part in the package.
    if (upperChoice_ >= 0) package.SetUpArchPlanFile(files::JoinPath(planfiles::JawFolder(caseFolder_, 0), upperPlanName_));
    // The choice only tells whether the jaw takes part; the path comes from the remembered plan
    // name, so name and choice must change together.
    if (lowerChoice_ >= 0)
        package.SetDownArchPlanFile(files::JoinPath(planfiles::JawFolder(caseFolder_, 1), lowerPlanName_));
    package.SetProgramFolder(caseFolder_);
    // A file the receiving program would refuse stops the export.
    PlanPackageInputs inputs;
    // The package is given the address of this local object, so it has to stay in scope until
    // Write has returned.
    inputs.SetAttachments(attachments_);
    package.SetInputCheck(&inputs);
    // The writer reports its own failures.
    package.Write(caseNumber_, names.GetFolder(), openCase_);
}
