/*
 * Connects a bar code scanner, a measuring arm and the open case to the HeightVerification object,
 * which holds the rows, hint and word. Keys pass through KeyFilter into the bar code edit, and
 * Return hands the code to EnterBarCode, which calls back into this dialog to close and open cases
 * and tells it whether to start the arm and where to put the focus. Arm readings come in through
 * OnArmButton1 and OnArmButton2. After each such step Refresh rewrites the controls from the
 * verification state, so the controls only mirror it.
 */
#include "analysis/CDlgToothHeightVerify.h"

#include "analysis/CArmCtrl.h"
#include "analysis/CDlgHeightCmpCurve.h"
#include "app/ICaseWindow.h"
#include "app/PlanningCase.h"
#include "model/DentalArchAssembly.h"
#include "model/ToothActor.h"
#include "platform/DialogButtons.h"
#include "platform/fs.h"

#include <QApplication>
#include <QDialog>
#include <QEvent>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

#include <cstdio>

// Sees every key of the dialog's controls before they do: typed characters
// go to the bar code, Return enters it (once per press).
class CDlgToothHeightVerify::KeyFilter : public QObject {
public:
    explicit KeyFilter(CDlgToothHeightVerify* dialog) : dialog(dialog) {}
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() != QEvent::KeyPress) return QObject::eventFilter(watched, event);
        auto* key = static_cast<QKeyEvent*>(event);
        if (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) {
            // A held Return is swallowed without entering the code again. Returning true in both
            // cases keeps the key from the focused control and from the dialog.
            if (!key->isAutoRepeat()) dialog->OnBarCodeEntered();
            return true;
        }
        const QString text = key->text();
        // Only a single printable ASCII character counts as part of a code. Backspace, arrows and
        // other keys go on to the control unchanged.
        if (text.size() != 1 || !text[0].isPrint() || text[0].unicode() > 0x7f) return false;
        // Read before TypeBarCodeChar, which may move the focus into the edit. If '4' is typed in
        // the list as a new code begins, the edit receives '4' and the focus, and the list must
        // not see the key as well.
        const bool inCode = QApplication::focusWidget() == dialog->barCodeEdit;
        dialog->TypeBarCodeChar(static_cast<char>(text[0].unicode()));
        // A code typed while another control had the focus goes to the code only.
        return !inCode && QApplication::focusWidget() == dialog->barCodeEdit && watched != dialog->barCodeEdit;
    }

private:
    CDlgToothHeightVerify* dialog;
};

namespace {

// The headings, the widths and the texts array in Refresh share one column order and must be
// changed together. The four columns of width 0 (model height, measured height, difference and
// deviation) start out collapsed.
const char* const kHeadings[7] = {"牙齿号", "模型高度", "实测高度", "牙齿高度差", "状态", "结果", "标准差"};
const int kWidths[7] = {60, 0, 0, 0, 80, 90, 0};

}  // namespace

CDlgToothHeightVerify::CDlgToothHeightVerify() : Dialog(kCaption, nullptr) {}

// The arm and chart were given a pointer to this dialog, so they go first, while it is whole.
// DropChart also touches the compare button, so the window has to be destroyed last.
CDlgToothHeightVerify::~CDlgToothHeightVerify() {
    DropArm();
    DropChart();
    DestroyWindow();
}

bool CDlgToothHeightVerify::CreateHidden(Window* parent) {
    parent_ = parent;
    return CreateModeless(parent) != FALSE;
}

void CDlgToothHeightVerify::Show(bool show) {
    if (!GetSafeHwnd()) return;
    ShowWindow(show ? SW_SHOW : SW_HIDE);
    // Shown, it is the active window, as a shown pop-up is: the scanner
    // types into whatever has the focus, which then is one of its controls.
    if (show && GetWidget()) {
        GetWidget()->raise();
        GetWidget()->activateWindow();
    }
}

// Without a panel the program's own folder is used. A folder "app" gives the path
// "app/res/word.txt".
std::string CDlgToothHeightVerify::WordListPath() const {
    const std::string folder = panel ? panel->GetProgramFolder() : files::ProgramFolder();
    return files::JoinPath(folder, "res/word.txt");
}

BOOL CDlgToothHeightVerify::OnInitDialog() {
    Dialog::OnInitDialog();
    SetWindowText(kCaption);
    QDialog* d = GetDialogWidget();
    auto named = [](QWidget* w, int id) {
        w->setObjectName(QString::number(id));
        return w;
    };
    barCodeEdit = new QLineEdit(d);
    named(barCodeEdit, kBarCodeEdit);
    baseHeightEdit = new QLineEdit(d);
    named(baseHeightEdit, kBaseHeightEdit);
    list = new QTableWidget(0, 7, d);
    named(list, kList);
    list->setSelectionBehavior(QAbstractItemView::SelectRows);
    list->setEditTriggers(QAbstractItemView::NoEditTriggers);
    list->setShowGrid(true);
    list->verticalHeader()->hide();
    list->horizontalHeader()->setSectionsMovable(true);
    // A minimum of zero permits the collapsed columns, which the user can widen by dragging.
    list->horizontalHeader()->setMinimumSectionSize(0);
    for (int c = 0; c < 7; ++c) {
        list->setHorizontalHeaderItem(c, new QTableWidgetItem(QString::fromUtf8(kHeadings[c])));
        list->setColumnWidth(c, kWidths[c]);
    }
    wordText = new QLabel(d);
    named(wordText, kWord);
    hintText = new QLabel(d);
    named(hintText, kHint);
    hintText->setWordWrap(true);
    QPushButton* readFile = CommandButton(*this, d, "读高度文件", kReadHeightFile, ReturnKey::GoesToDialog);
    QPushButton* exportReport = CommandButton(*this, d, "导出报告", kExportReport, ReturnKey::GoesToDialog);
    compareButton = CommandButton(*this, d, "比较", kCompare, ReturnKey::GoesToDialog);

    auto* codeBox = new QGroupBox(QStringLiteral("输入条码"), d);
    (new QHBoxLayout(codeBox))->addWidget(barCodeEdit);
    auto* heightBox = new QGroupBox(QStringLiteral("测量高度"), d);
    auto* heights = new QGridLayout(heightBox);
    heights->addWidget(new QLabel(QStringLiteral("基准高度"), heightBox), 0, 0);
    heights->addWidget(baseHeightEdit, 0, 1);
    heights->addWidget(list, 1, 0, 1, 2);
    auto* results = new QGridLayout;
    results->addWidget(new QLabel(QStringLiteral("验证码:"), d), 0, 0);
    results->addWidget(wordText, 0, 1);
    results->addWidget(new QLabel(QStringLiteral("提    示:"), d), 1, 0);
    results->addWidget(hintText, 1, 1);
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(readFile);
    buttons->addWidget(exportReport);
    buttons->addWidget(compareButton);
    auto* layout = new QVBoxLayout(d);
    layout->addWidget(codeBox);
    layout->addWidget(heightBox, 1);
    layout->addLayout(results);
    layout->addLayout(buttons);
    d->resize(300, 420);

    keys = std::make_unique<KeyFilter>(this);
    // Installed once all controls exist: a widget added later would not be filtered, and
    // characters typed in it would not reach the bar code. The dialog itself gets the filter too,
    // for keys that arrive when no control has the focus.
    for (QWidget* w : d->findChildren<QWidget*>()) w->installEventFilter(keys.get());
    d->installEventFilter(keys.get());
    verification.LoadWordList(WordListPath());
    return TRUE;
}

void CDlgToothHeightVerify::SetCaseWindow(ICaseWindow* owner) {
    panel = owner;
    // The words lie with the program's other resources, in the panel's
    // program folder (at creation the panel was not known yet).
    if (panel) verification.LoadWordList(WordListPath());
    // A running arm would go on recording into the fresh rows: it ends first.
    DropArm();
    newCodePending = true;
    typedOutside = false;
    verification.Reset();
    Refresh();
}

BOOL CDlgToothHeightVerify::OnCommand(WPARAM wParam, LPARAM lParam) {
    switch (LOWORD(wParam)) {
    case kReadHeightFile:
        OnReadHeightFile();
        return TRUE;
    case kExportReport:
        OnExportReport();
        return TRUE;
    case kCompare:
        OnCompare();
        return TRUE;
    case IDOK:
        // Return is the bar code's, never the dialog's.
        return TRUE;
    default:
        return Dialog::OnCommand(wParam, lParam);
    }
}

// Only the first character after an entered code does anything to the edit: it replaces the old
// text. Typed in the edit, 'A' is set and selected, then the same key reaches the edit and
// overwrites it, leaving one 'A'. Typed elsewhere, 'A' is set with the cursor behind it and
// KeyFilter swallows the key. Later characters are typed into the edit, which has the focus by
// then.
void CDlgToothHeightVerify::TypeBarCodeChar(char ch) {
    if (!barCodeEdit) return;
    const bool inCode = QApplication::focusWidget() == barCodeEdit;
    if (!inCode) typedOutside = true;
    if (!newCodePending) return;
    barCodeEdit->setText(QString(QChar(ch)));
    newCodePending = false;
    if (typedOutside) {
        typedOutside = false;
        barCodeEdit->end(false);
    } else {
        // The same character, arriving in the edit, takes the place of this one.
        barCodeEdit->setSelection(0, 1);
    }
    barCodeEdit->setFocus();
}

void CDlgToothHeightVerify::OnBarCodeEntered() {
    // Set before the code is handled, so that the next character typed starts a fresh code
    // whatever the outcome was.
    newCodePending = true;
    const std::string code = barCodeEdit ? barCodeEdit->text().toStdString() : std::string();
    const HeightVerification::CodeOutcome outcome = verification.EnterBarCode(code, *this, PathInfo::DefaultBaseFolder());
    if (outcome.dropChart) DropChart();
    // Refresh writes the verification's hint, so it comes before StartArm; the other way round it
    // would overwrite the message that the arm failed to start.
    Refresh();
    if (outcome.startArm) StartArm();
    Focus(outcome.focus);
    // The current row may equal the row count, when no row is left to measure or there are none;
    // no cell is chosen then.
    if (outcome.focus == HeightFocus::List && list && verification.GetCurrentRow() < verification.GetRowCount())
        list->setCurrentCell(verification.GetCurrentRow(), 0);
}

// An earlier arm is dropped first, so at most one records at a time. If the hidden window or the
// start fails, the hint says so and no arm is left behind.
void CDlgToothHeightVerify::StartArm() {
    DropArm();
    arm = std::make_unique<CMyArmCtrl>(this);
    if (!arm->CreateHiddenWindow() || !arm->Start()) {
        if (hintText) hintText->setText(QString::fromUtf8(kArmFailedHint));
        DropArm();
    }
}

void CDlgToothHeightVerify::OnArmButton2(float z) {
    // The focus is read before the reading is handled, because it tells ArmButton2 where the value
    // z belongs. The focus is moved only if the answer differs, so a control in use is not
    // activated afresh with each reading.
    const HeightFocus focus = FocusNow();
    const HeightFocus next = verification.ArmButton2(z, focus, this);
    Refresh();
    if (next != focus) Focus(next);
    if (next == HeightFocus::List && list && verification.GetCurrentRow() < verification.GetRowCount())
        list->scrollToItem(list->item(verification.GetCurrentRow(), 0));
}

void CDlgToothHeightVerify::OnArmButton1() {
    verification.ArmButton1(this);
    Refresh();
}

void CDlgToothHeightVerify::OnReadHeightFile() {
    FileDialog dialog(true, {}, files::JoinPath(PathInfo::DefaultBaseFolder(), "牙齿高度.txt"),
                      OFN_FILEMUSTEXIST | OFN_HIDEREADONLY, "高度文件(*.txt)|*.txt|所有文件(*.*)|*.*|", this);
    // A cancelled file dialog leaves the path empty. ReadHeightFile still gets it, and Refresh
    // shows the resulting state; the arm starts and the focus moves only if the read succeeded.
    const std::string path = dialog.DoModal() == IDOK ? dialog.GetPathName() : std::string();
    const bool read = verification.ReadHeightFile(path);
    Refresh();
    if (!read) return;
    StartArm();
    Focus(HeightFocus::BaseHeight);
}

void CDlgToothHeightVerify::OnCompare() {
    // The old chart goes first: its going enables the button again.
    DropChart();
    if (compareButton) compareButton->setEnabled(false);
    chart = std::make_unique<CDlgHeightCmpCurve>(verification.GetRowCount(), this);
    // If the chart window cannot be created, the chart is dropped and OnChartClosed enables the
    // button that was disabled above, so the user can try again.
    if (!chart->CreateModeless(this)) {
        chart.reset();
        OnChartClosed();
        return;
    }
    chart->ShowWindow(SW_SHOW);
}

void CDlgToothHeightVerify::OnExportReport() {}

void CDlgToothHeightVerify::OnChartClosed() {
    if (compareButton) compareButton->setEnabled(true);
}

void CDlgToothHeightVerify::OnClose() {
    Focus(HeightFocus::List);
    // The arm ends before the case is closed, so that no reading arrives for teeth that are going
    // away. Without a panel only the window's own parts are closed.
    DropArm();
    DropChart();
    if (panel) {
        panel->CloseCase();
        panel->EnableMousePicking(true);
    }
    Dialog::OnClose();
}

void CDlgToothHeightVerify::DropArm() { arm.reset(); }

// Also called when there is no chart; the compare button then simply stays enabled.
void CDlgToothHeightVerify::DropChart() {
    chart.reset();
    OnChartClosed();
}

HeightFocus CDlgToothHeightVerify::FocusNow() const {
    const QWidget* focus = QApplication::focusWidget();
    if (!focus) return HeightFocus::Other;
    if (focus == barCodeEdit) return HeightFocus::BarCode;
    if (focus == baseHeightEdit) return HeightFocus::BaseHeight;
    if (focus == list) return HeightFocus::List;
    return HeightFocus::Other;
}

// Other has no target and leaves the focus where it is. The window is activated first, since a
// control receives keys only in the active window, and the scanner types like a keyboard.
void CDlgToothHeightVerify::Focus(HeightFocus focus) {
    QWidget* target = focus == HeightFocus::BarCode      ? barCodeEdit
                      : focus == HeightFocus::BaseHeight ? static_cast<QWidget*>(baseHeightEdit)
                      : focus == HeightFocus::List       ? static_cast<QWidget*>(list)
                                                         : nullptr;
    if (!target) return;
    if (QWidget* window = target->window()) window->activateWindow();
    target->setFocus(Qt::OtherFocusReason);
}

// Does nothing until OnInitDialog has made the list. Existing cells are reused and only get new
// text, and the selection is rebuilt from the rows' selected flags.
void CDlgToothHeightVerify::Refresh() {
    if (!list) return;
    const std::vector<HeightRow>& rows = verification.GetRows();
    list->setRowCount(static_cast<int>(rows.size()));
    list->clearSelection();
    for (int r = 0; r < static_cast<int>(rows.size()); ++r) {
        const HeightRow& row = rows[static_cast<std::size_t>(r)];
        const std::string* texts[7] = {&row.tooth,  &row.model,  &row.measured, &row.difference,
                                       &row.state, &row.result, &row.deviation};
        for (int c = 0; c < 7; ++c) {
            QTableWidgetItem* item = list->item(r, c);
            if (!item) list->setItem(r, c, item = new QTableWidgetItem);
            item->setText(QString::fromStdString(*texts[c]));
        }
        if (row.selected) list->selectRow(r);
    }
    // The edit is emptied only when the code was bad and none is stored; otherwise the typed code
    // stays readable.
    if (barCodeEdit && verification.GetBarCode().empty() && verification.IsBadCode()) barCodeEdit->clear();
    char base[64];
    // %g drops trailing zeros: 12.5 gives "12.5" and 0 gives "0". The stored value replaces
    // whatever stood in the edit.
    std::snprintf(base, sizeof base, "%g", static_cast<double>(verification.GetBaseHeight()));
    if (baseHeightEdit) baseHeightEdit->setText(QString::fromLatin1(base));
    if (hintText) hintText->setText(QString::fromStdString(verification.GetHint()));
    if (wordText) wordText->setText(QString::fromStdString(verification.GetWord()));
}

// ---- the panel ----------------------------------------------------------------------

bool CDlgToothHeightVerify::HasCase() { return panel && panel->GetCase().Arch(); }

bool CDlgToothHeightVerify::CloseCase() {
    // The close may ask about the moves: the window shows the new code's
    // state behind the question, not the last code's hint.
    Refresh();
    return panel && panel->CloseCase();
}

std::string CDlgToothHeightVerify::WhyNotOpenable(PathInfo& info) {
    return panel ? panel->WhyBarCodeCaseNotOpenable(info) : std::string();
}

void CDlgToothHeightVerify::OpenAtBarCodeStep(PathInfo& info) {
    // Brings the window up to date before the panel starts opening the case, as CloseCase does
    // before its question.
    Refresh();
    if (panel) panel->OpenCaseAtBarCodeStep(info);
}

// Slots 1 to 16 are the upper jaw and 17 to 32 the lower. Missing teeth are skipped, so a lower
// jaw with teeth only in slots 18 and 20 gives two pairs; callers must go by the slot in the pair,
// not by its position. Without an arch the list is empty.
std::vector<std::pair<int, float>> CDlgToothHeightVerify::ToothHeights(bool lowerJaw) {
    std::vector<std::pair<int, float>> heights;
    DentalArchAssembly* arch = panel ? panel->GetCase().Arch() : nullptr;
    if (!arch) return heights;
    for (int slot = lowerJaw ? 17 : 1; slot <= (lowerJaw ? 32 : 16); ++slot)
        if (ToothActor* tooth = arch->GetTooth(slot))
            heights.emplace_back(slot, static_cast<float>(tooth->GetHighestPoint().z));
    return heights;
}

void CDlgToothHeightVerify::ColourTooth(int slot, int red, int green, int blue) {
    DentalArchAssembly* arch = panel ? panel->GetCase().Arch() : nullptr;
    // The range is checked before the arch is asked, so slot 40 or -1 is ignored. A tooth found
    // here implies a panel, which is why Redraw needs no check.
    ToothActor* tooth = arch && slot >= 0 && slot < 40 ? arch->GetTooth(slot) : nullptr;
    if (!tooth) return;
    tooth->SetColor(red, green, blue);
    panel->Redraw();
}
