/*
 * Lets the user set the translation and rotation steps for the zones of one jaw's plan and
 * rebuilds the plan from them. OnInitDialog builds the controls, copies the interval records into
 * table rows and selects the first row. From then on the cells are the working copy: a slider
 * hands its value to the selected row, and OnOK reads the cell texts back into the records. The
 * manual flag goes another way, since a released slider sets it in the live record at once. The
 * kept arrays therefore hold the state found, for OnCancel and for a failed rebuild. The timeline
 * must be set before the page is initialised.
 */
#include "treatment/CAdjustArchPages.h"

#include "treatment/TimelineItems.h"
#include "treatment/TreatmentArchManager.h"
#include "treatment/TreatmentDataManagerActors.h"
#include "treatment/TreatmentInteractorIntervalInfo.h"
#include "treatment/TreatmentNodeList.h"

#include <QAbstractSlider>
#include <QDialogButtonBox>
#include <QEvent>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QMouseEvent>
#include <QPushButton>
#include <QSlider>
#include <QTableWidget>
#include <QTimer>
#include <QScrollBar>
#include <QVBoxLayout>

#include <algorithm>

#include <cmath>
#include <cstdio>
#include <functional>
#include <initializer_list>
#include <tuple>
#include <utility>

namespace {

// Chinese for "Type: manual intervention", shown while a zone's record has its manual flag set;
// the next text reads "Type: step table" and stands for a clear flag.
constexpr const char* kUniformType = "类型：人工干预";
constexpr const char* kTableType = "类型：步距表";

// The list control's click notice: after the button goes up, with the row
// under the pointer; a click beside the rows clears the selection first.
class ListClickFilter : public QObject {
public:
    // The list is also the QObject parent, so the filter is deleted together with the list it
    // points to.
    ListClickFilter(QTableWidget* list, std::function<void(int)> onClick)
        : QObject(list), list_(list), onClick_(std::move(onClick)) {}

    bool eventFilter(QObject*, QEvent* event) override {
        if (event->type() == QEvent::MouseButtonRelease) {
            // The filter is installed on the viewport, so the event position is already in the
            // coordinates indexAt expects.
            const QModelIndex index = list_->indexAt(static_cast<QMouseEvent*>(event)->pos());
            if (!index.isValid()) list_->clearSelection();
            onClick_(index.isValid() ? index.row() : -1);
        }
        // False passes the release on, so the list still does its own handling.
        return false;
    }

private:
    QTableWidget* list_;
    std::function<void(int)> onClick_;
};

// Keeps at most 31 characters: snprintf cuts a longer text and still ends it with a null.
std::string Format(const char* format, double value) {
    char text[32];
    std::snprintf(text, sizeof text, format, value);
    return text;
}

// A step the list can show: a positive number.
bool Showable(float step) { return std::isfinite(step) && step > 0.0f; }

// The table takes ownership of the new item and deletes the one it replaces, so a cell may be set
// repeatedly.
void SetCell(QTableWidget* list, int row, int column, const std::string& text) {
    auto* item = new QTableWidgetItem(QString::fromStdString(text));
    item->setTextAlignment(Qt::AlignCenter);
    list->setItem(row, column, item);
}

// The numeric control id becomes the object name, so the label can be looked up by id.
QLabel* MakeLabel(QWidget* parent, int id, const QString& text = {}) {
    auto* label = new QLabel(text, parent);
    label->setObjectName(QString::number(id));
    label->setAlignment(Qt::AlignCenter);
    return label;
}

}  // namespace

CAdjustArchPage::CAdjustArchPage(int jaw, int templateId, const std::string& caption, int listId, int typeLabelId,
                                 int firstNodeId)
    : PropertyPage(caption),
      jaw_(jaw),
      templateId_(templateId),
      listId_(listId),
      typeLabelId_(typeLabelId),
      firstNodeId_(firstNodeId) {
    // The class gives these arrays no initial values. 0.3 and 2.0 agree with the sliders' resting
    // positions 3 and 4 (3 / 10 and 4 / 2).
    for (int i = 0; i < kMaxZones; ++i) {
        keptTranslation[i] = 0.3f;
        keptRotation[i] = 2.0f;
    }
}

CAdjustArchPage::~CAdjustArchPage() = default;

CAdjustUpArchPage::CAdjustUpArchPage() : CAdjustArchPage(0, IDD, "上颌", kZoneList, kTypeLabel, kFirstNodeId) {}

CAdjustDownArchPage::CAdjustDownArchPage()
    : CAdjustArchPage(1, IDD, "下颌", kZoneList, kTypeLabel, kFirstNodeId) {}

// Ids count up from the page's first node. On the upper page 101 gives "A" and 115 gives "O"; 116
// is "Node" there, but "A" on the lower page.
std::string CAdjustArchPage::NodeName(int buttonId) const {
    const int k = buttonId - firstNodeId_;
    if (k < 0 || k >= 15) return "Node";
    return std::string(1, char('A' + k));
}

// Looked up afresh on each call instead of being stored. The result is used as an array indexed by
// zone row, and is null when the timeline, the jaw's arch or its node list is missing, so callers
// test it first.
TreatmentInteractorIntervalInfo* CAdjustArchPage::Intervals() const {
    if (timeline == nullptr) return nullptr;
    TreatmentArchManager* row = timeline->GetArchManager(jaw_);
    TreatmentNodeList* nodes = row != nullptr ? row->GetNodeList() : nullptr;
    return nodes != nullptr ? nodes->GetIntervals() : nullptr;
}

void CAdjustArchPage::BuildControls() {
    QWidget* page = GetWidget();
    zoneList = new QTableWidget(page);
    zoneList->setObjectName(QString::number(listId_));
    zoneList->setEditTriggers(QAbstractItemView::NoEditTriggers);
    zoneList->setSelectionMode(QAbstractItemView::SingleSelection);
    zoneList->verticalHeader()->hide();
    // Mouse events in a table arrive at its viewport, not at the table widget, so the filter has
    // to sit there.
    zoneList->viewport()->installEventFilter(
        new ListClickFilter(zoneList, [this](int item) { OnZoneListClick(item); }));

    translationCaption = MakeLabel(page, kTranslationCaption);
    rotationCaption = MakeLabel(page, kRotationCaption);
    translationSlider = new QSlider(Qt::Vertical, page);
    translationSlider->setObjectName(QString::number(kTranslationSlider));
    rotationSlider = new QSlider(Qt::Vertical, page);
    rotationSlider->setObjectName(QString::number(kRotationSlider));
    translationValue = MakeLabel(page, kTranslationValue);
    rotationValue = MakeLabel(page, kRotationValue);
    typeLabel = MakeLabel(page, typeLabelId_);
    // The label stays hidden on the page, yet its text is kept up to date and can be read through
    // TypeLabel().
    typeLabel->hide();

    // The labels follow the sliders; a slider let go, or moved by a click
    // on its channel or by a key, hands its value to the selected row.
    auto follow = [this](QSlider* slider, void (CAdjustArchPage::*draw)(), void (CAdjustArchPage::*released)()) {
        // valueChanged also fires when code moves the slider, so this link may only redraw the
        // value label. Writing the row here would mark a zone manual as soon as it was selected.
        QObject::connect(slider, &QAbstractSlider::valueChanged, slider, [this, draw](int) { (this->*draw)(); });
        QObject::connect(slider, &QAbstractSlider::sliderReleased, slider,
                         [this, released] { (this->*released)(); });
        QObject::connect(slider, &QAbstractSlider::actionTriggered, slider, [this, slider, released](int action) {
            // A drag reports SliderMove again and again; it is left to sliderReleased, so the row
            // is written once at the end.
            if (action == QAbstractSlider::SliderMove || action == QAbstractSlider::SliderNoAction) return;
            // The new value is set after the notice.
            QTimer::singleShot(0, slider, [this, released] { (this->*released)(); });
        });
    };
    follow(translationSlider, &CAdjustArchPage::OnTranslationSliderDraw,
           &CAdjustArchPage::OnTranslationSliderReleased);
    follow(rotationSlider, &CAdjustArchPage::OnRotationSliderDraw, &CAdjustArchPage::OnRotationSliderReleased);

    auto* layout = new QHBoxLayout(page);
    layout->addWidget(zoneList, 1);
    for (auto [caption, slider, value] : {std::make_tuple(translationCaption.data(), translationSlider.data(),
                                                          translationValue.data()),
                                          std::make_tuple(rotationCaption.data(), rotationSlider.data(),
                                                          rotationValue.data())}) {
        auto* column = new QVBoxLayout;
        column->addWidget(caption);
        column->addWidget(slider, 1, Qt::AlignHCenter);
        column->addWidget(value);
        layout->addLayout(column);
    }
    layout->addWidget(typeLabel);
}

BOOL CAdjustArchPage::OnSetActive() {
    // The sheet's buttons exist once every page is set up.
    if (QWidget* page = GetWidget())
        if (auto* box = page->window()->findChild<QDialogButtonBox*>()) {
            // Fixed captions replace the button texts that Qt would otherwise take from the
            // platform or the translation.
            if (QPushButton* ok = box->button(QDialogButtonBox::Ok)) ok->setText(QStringLiteral("OK"));
            if (QPushButton* cancel = box->button(QDialogButtonBox::Cancel)) cancel->setText(QStringLiteral("Cancel"));
        }
    return PropertyPage::OnSetActive();
}

BOOL CAdjustArchPage::OnInitDialog() {
    PropertyPage::OnInitDialog();
    if (GetWidget() == nullptr) return FALSE;
    // The QPointer is null before the first set-up and again once the window has been destroyed,
    // so the controls are built once per window.
    if (zoneList == nullptr) BuildControls();
    rotationCaption->setText(QStringLiteral("Rotaion Adjustment"));
    translationCaption->setText(QStringLiteral("Translation Adjustment"));

    zoneList->setShowGrid(true);
    zoneList->horizontalHeader()->setSectionsMovable(true);
    zoneList->setSelectionBehavior(QAbstractItemView::SelectRows);
    zoneList->setColumnCount(3);
    const char* names[3] = {"Zone", "Translation(mm)", "Rotation(degree)"};
    const int widths[3] = {80, 80, 60};
    for (int c = 0; c < 3; ++c) {
        auto* header = new QTableWidgetItem(QString::fromUtf8(names[c]));
        header->setTextAlignment(Qt::AlignCenter);
        zoneList->setHorizontalHeaderItem(c, header);
        zoneList->setColumnWidth(c, widths[c]);
    }

    // A click on a channel moves one position, as the keys do.
    translationSlider->setPageStep(1);
    rotationSlider->setPageStep(1);
    // Translation positions are tenths of a millimetre, so 1 to 5 means 0.1 to 0.5 mm. Rotation
    // positions are half degrees, so 1 to 10 means 0.5 to 5.0 degrees.
    translationSlider->setRange(1, 5);
    translationSlider->setValue(3);
    rotationSlider->setRange(1, 10);
    rotationSlider->setValue(4);
    EnableControls(false);
    typeLabel->setText(QStringLiteral(" "));

    FillZoneList();
    if (rowCount > 0) {
        // Selecting by code sends no mouse release, so what OnZoneListClick would set up is done
        // here by hand.
        zoneList->selectRow(0);
        selectedRow = 0;
        EnableControls(true);
        SetSlidersFromRow(0);
        ShowType(0);
    }
    return TRUE;
}

void CAdjustArchPage::FillZoneList() {
    zoneList->setRowCount(0);
    rowCount = 0;
    TreatmentInteractorIntervalInfo* records = Intervals();
    if (records == nullptr) return;
    // The records were found through this same timeline and arch, so neither can be null here.
    TreatmentArchManager* arch = timeline->GetArchManager(jaw_);
    const TreatmentNodeActor* blank = arch->GetBlankFrame();
    int p = 1;
    int row = 0;
    // Zone k lies between node k and node k + 1 and is interval record k;
    // the chain ends with the blank drop frame, which starts no zone.
    for (const TreatmentNodeActor* a = arch->GetFirstNode(); a != nullptr && a != blank && row < kMaxZones;
         a = a->GetNext()) {
        // A zone needs a real node at both ends, so n nodes before the blank frame give n - 1
        // rows, up to kMaxZones.
        const TreatmentNodeActor* b = a->GetNext();
        if (b == nullptr || b == blank) break;
        // Nodes outside "A" to "O" are told apart by their place in the chain: p is 1 at the first
        // node, so two such nodes read "Node1->Node2".
        std::string from = NodeName(a->GetId());
        if (from == "Node") from += std::to_string(p);
        std::string to = NodeName(b->GetId());
        if (to == "Node") to += std::to_string(p + 1);
        ++p;

        zoneList->insertRow(row);
        const TreatmentInteractorIntervalInfo& record = records[row];
        // The kept steps have full float precision, while the cells hold rounded text: 0.234 is
        // kept as it is but shown as "0.23".
        keptTranslation[row] = record.GetLinearStep();
        keptRotation[row] = record.GetAngularStep();
        keptUniform[row] = record.IsManualSteps();
        SetCell(zoneList, row, 0, from + "->" + to);
        // A step that is not positive (only a plan file can hold one) shows
        // blank; OK leaves it as it is unless a slider sets it.
        if (Showable(keptTranslation[row])) SetCell(zoneList, row, 1, Format("%0.2f", keptTranslation[row]));
        if (Showable(keptRotation[row])) SetCell(zoneList, row, 2, Format("%0.1f", keptRotation[row]));
        ++row;
    }
    rowCount = row;
    FitZoneColumns();
}

void CAdjustArchPage::FitZoneColumns() {
    // The columns keep their set widths but grow to show their texts whole,
    // and the list is wide enough to show every column without scrolling.
    const int widths[3] = {80, 80, 60};
    // Room for the vertical scroll bar is counted even while it is hidden, so its appearing does
    // not cover the last column.
    int total = 2 * zoneList->frameWidth() + zoneList->verticalScrollBar()->sizeHint().width();
    for (int c = 0; c < 3; ++c) {
        const QString title = zoneList->horizontalHeaderItem(c) ? zoneList->horizontalHeaderItem(c)->text() : QString();
        // The 16 and 12 pixels are margins around the text. A title 90 pixels wide asks for 106
        // and so overrides a set width of 60.
        const int header = zoneList->horizontalHeader()->fontMetrics().horizontalAdvance(title) + 16;
        int cells = 0;
        for (int r = 0; r < zoneList->rowCount(); ++r)
            if (const QTableWidgetItem* item = zoneList->item(r, c))
                cells = std::max(cells, zoneList->fontMetrics().horizontalAdvance(item->text()) + 12);
        zoneList->setColumnWidth(c, std::max({widths[c], header, cells}));
        total += zoneList->columnWidth(c);
    }
    zoneList->setMinimumWidth(total);
}

void CAdjustArchPage::EnableControls(bool on) {
    for (QWidget* w : std::initializer_list<QWidget*>{translationSlider, rotationSlider, translationCaption,
                                                      rotationCaption, translationValue, rotationValue})
        if (w != nullptr) w->setEnabled(on);
}

// A missing record or a row out of range, such as -1, shows the step-table text.
void CAdjustArchPage::ShowType(int record) {
    TreatmentInteractorIntervalInfo* records = Intervals();
    const bool uniform = records != nullptr && record >= 0 && record < kMaxZones && records[record].IsManualSteps();
    typeLabel->setText(QString::fromUtf8(uniform ? kUniformType : kTableType));
}

// A blank cell has no item and reads as 0. OnOK must therefore test for the item itself, or it
// would write 0 over the step.
double CAdjustArchPage::ColumnValue(int row, int column) const {
    const QTableWidgetItem* item = zoneList->item(row, column);
    return item != nullptr ? item->text().toDouble() : 0.0;
}

// The cast cuts off fractions and the slider clamps to its range: "0.25" gives 2.5 and so position
// 2, while a blank cell gives 0 and so position 1. The cell keeps its text until the user moves
// the slider.
void CAdjustArchPage::SetSlidersFromRow(int row) {
    translationSlider->setValue(int(10 * ColumnValue(row, 1)));
    rotationSlider->setValue(int(2 * ColumnValue(row, 2)));
}

// Works from the table's selection, which the filter has already cleared for a click beside the
// rows. With nothing selected, the sliders return to 0.30 mm and 2.0 degrees and are disabled.
void CAdjustArchPage::OnZoneListClick(int item) {
    if (zoneList == nullptr) return;
    const QModelIndexList rows = zoneList->selectionModel()->selectedRows();
    if (!rows.isEmpty()) {
        const int row = rows.first().row();
        selectedRow = row;
        EnableControls(true);
        SetSlidersFromRow(row);
        ShowType(item >= 0 ? item : row);
        return;
    }
    translationSlider->setValue(3);
    rotationSlider->setValue(4);
    EnableControls(false);
    typeLabel->setText(QStringLiteral(" "));
}

// The last 0 in the format is a literal digit: position 3 gives "0.3" plus "0", so "0.30" matches
// the two decimals of the column.
void CAdjustArchPage::OnTranslationSliderDraw() {
    if (translationValue != nullptr)
        translationValue->setText(QString::fromStdString(Format("%0.1f0", translationSlider->value() / 10.0)));
}

void CAdjustArchPage::OnRotationSliderDraw() {
    if (rotationValue != nullptr)
        rotationValue->setText(QString::fromStdString(Format("%0.1f", rotationSlider->value() / 2.0)));
}

// The step goes into the cell and waits for OK, but the flag goes straight into the record. The
// cell is created here if the row was blank, which makes OnOK write it.
void CAdjustArchPage::OnTranslationSliderReleased() {
    if (zoneList == nullptr || selectedRow < 0 || selectedRow >= rowCount) return;
    SetCell(zoneList, selectedRow, 1, Format("%0.1f0", translationSlider->value() / 10.0));
    if (TreatmentInteractorIntervalInfo* records = Intervals()) records[selectedRow].SetManualSteps(true);
}

// Same path as the translation slider, with two positions to a degree: position 5 is written as
// "2.5".
void CAdjustArchPage::OnRotationSliderReleased() {
    if (zoneList == nullptr || selectedRow < 0 || selectedRow >= rowCount) return;
    SetCell(zoneList, selectedRow, 2, Format("%0.1f", rotationSlider->value() / 2.0));
    if (TreatmentInteractorIntervalInfo* records = Intervals()) records[selectedRow].SetManualSteps(true);
}

void CAdjustArchPage::OnOK() {
    if (timeline == nullptr) return;
    // Adjusted steps are part of the plan: closing the case asks before they go.
    if (TreatmentArchManager* row = timeline->GetArchManager(jaw_)) row->MarkUnsaved();
    // If the page's window was never set up, rowCount is 0 and no record is touched, though the
    // plan is still rebuilt.
    TreatmentInteractorIntervalInfo* records = Intervals();
    if (records != nullptr && zoneList != nullptr)
        for (int i = 0; i < rowCount; ++i) {
            if (zoneList->item(i, 1) != nullptr) records[i].SetLinearStep(float(ColumnValue(i, 1)));
            if (zoneList->item(i, 2) != nullptr) records[i].SetAngularStep(float(ColumnValue(i, 2)));
        }
    // True means the plan was rebuilt with the new steps, and nothing needs undoing.
    if (timeline->RebuildSteps(archModel)) return;
    // Too long (the rebuild said so): the steps as found, the selected zone
    // back on the step-limit table, and the plan rebuilt from them.
    if (records != nullptr) {
        // The kept floats are written back, not the cell texts, so the old steps return without
        // rounding.
        for (int i = 0; i < rowCount; ++i) {
            records[i].SetLinearStep(keptTranslation[i]);
            records[i].SetAngularStep(keptRotation[i]);
        }
        if (selectedRow >= 0 && selectedRow < kMaxZones) records[selectedRow].SetManualSteps(false);
    }
    timeline->RebuildSteps(archModel);
}

// Steps need no undoing, because OnOK alone writes them to the records; the flags go back to what
// FillZoneList found.
void CAdjustArchPage::OnCancel() {
    // A released slider marked its zone uniform at once; Cancel changes nothing.
    if (TreatmentInteractorIntervalInfo* records = Intervals())
        for (int i = 0; i < rowCount; ++i) records[i].SetManualSteps(keptUniform[i]);
}

std::unique_ptr<CAdjustArchPage> MakeAdjustArchPage(int jaw, TreatmentDataManagerActors* timeline,
                                                    DentalArchAssembly* archModel) {
    std::unique_ptr<CAdjustArchPage> page;
    // Jaw 0 gives the upper page and every other value the lower one.
    if (jaw == 0) page = std::make_unique<CAdjustUpArchPage>();
    else page = std::make_unique<CAdjustDownArchPage>();
    page->SetTreatmentData(timeline);
    page->SetArchAssembly(archModel);
    return page;
}

std::vector<int> StepAdjustmentJaws(TreatmentDataManagerActors* timeline) {
    std::vector<int> jaws;
    if (timeline == nullptr) return jaws;
    // One node alone has no neighbour and so no zone to adjust; such a jaw is left out.
    for (int jaw = 0; jaw < 2; ++jaw)
        if (TreatmentArchManager* row = timeline->GetArchManager(jaw); row != nullptr && row->GetNodeCount() > 1)
            jaws.push_back(jaw);
    return jaws;
}

INT_PTR RunStepAdjustment(TreatmentDataManagerActors* timeline, DentalArchAssembly* archModel, Window* parent) {
    const std::vector<int> jaws = StepAdjustmentJaws(timeline);
    if (jaws.empty()) return IDCANCEL;
    // Declared before the sheet so that the pages outlive it: the sheet is given raw pointers, and
    // locals are destroyed in reverse order.
    std::vector<std::unique_ptr<CAdjustArchPage>> pages;
    for (int jaw : jaws) pages.push_back(MakeAdjustArchPage(jaw, timeline, archModel));
    PropertySheet sheet("Step Adjustment", parent);
    for (auto& page : pages) sheet.AddPage(page.get());
    return sheet.DoModal();
}
