/*
 * Tests the pages that edit the step sizes of the upper and lower treatment plans, zone by zone, a
 * zone being the interval between two neighbouring nodes. A typical test fills a jaw's row through
 * ReadPlan or Drop, adjusts the interval records if needed, and then calls Open, which loads them
 * into the list. Click and Release drive the list and sliders, and OnOK or OnCancel ends the edit.
 * Edited steps stay in the cells until OK, while a zone's manual flag changes in its record as
 * soon as a slider is released.
 */
#include "support/TreatmentFixtures.h"

#include "platform/ui.h"
#include "treatment/BookmarkRecord.h"
#include "treatment/CAdjustArchPages.h"
#include "treatment/PlanFile.h"
#include "treatment/TreatmentArchManager.h"
#include "treatment/TreatmentDataManagerActors.h"
#include "support/WindowExposed.h"

#include <QCoreApplication>
#include <QDialogButtonBox>
#include <QPushButton>
#include <QHeaderView>
#include <QLabel>
#include <QSlider>
#include <QTableWidget>
#include <QTest>

#include <gtest/gtest.h>

#include <cstdio>
#include <map>
#include <string>
#include <vector>

namespace {

using fixtures::Pose;

// A tooth of each jaw that the plans move.
int MovedSlot(int jaw) { return jaw == 0 ? 8 : 24; }

// Compared with the captured message as a whole, so wording, case and spacing all count.
const std::string kTooLongUpper =
    "The Treatment Period of Upper Arch Will be Too Long! Please Adjust Your Treatment Plan.";

// Both plans of a timeline over the sample case, and pages opened on it
// without a sheet (their windows exist but are not shown).
struct AdjustPages : ::testing::Test {
    DentalArchAssembly* arch = fixtures::SharedArch();
    TreatmentDataManagerActors tl;
    // Keeps each dropped record alive after Drop returns, since DropBookmark is given a reference
    // to it. Dropping the same id again would destroy the earlier record.
    std::map<int, std::unique_ptr<BookmarkRecord>> bookmarks;
    std::vector<std::string> messages;
    // Records the text of each message box and answers OK. It captures this and appends to
    // messages, so it is declared after messages and is destroyed before it.
    platform::Responder answers{[this](const platform::Prompt& p) -> std::optional<platform::Answer> {
        // Other prompts get no answer here; the sheet tests install a second responder for the
        // Dialog kind.
        if (p.kind != platform::PromptKind::MessageBox) return std::nullopt;
        messages.push_back(p.text);
        return platform::Answer::Id(IDOK);
    }};

    void SetUp() override {
        tl.LoadImages();
        tl.SetPosition(0, 0, 0);
        tl.SetVisible(true, arch, true);
    }
    TreatmentArchManager* Row(int jaw) { return tl.GetArchManager(jaw); }
    TreatmentInteractorIntervalInfo* Records(int jaw) { return Row(jaw)->GetNodeList()->GetIntervals(); }

    // A plan read from a file (its nodes carry no bookmark id): node i moves
    // the jaw's tooth mm[i] along x.
    void ReadPlan(int jaw, const std::vector<double>& mm) {
        PlanFileContents plan;
        char version[16];
        // The plan carries the version the timeline itself reports, as text with two decimals,
        // rather than a fixed one.
        std::snprintf(version, sizeof version, "%.2f", tl.GetStepArrInfos()->GetStepLimitVersion());
        plan.stepLimitVersion = version;
        plan.arch = jaw;
        for (double m : mm) {
            plan.nodes.push_back(std::make_unique<TreatmentNodePoses>());
            plan.nodes.back()->GetTransform(MovedSlot(jaw))->Copy(Pose(m, 0, 0));
        }
        // Fills the whole step table, not just the entries between the nodes given. These two
        // values are the "0.30" and "2.0" that later tests expect in untouched rows.
        for (int i = 0; i < PlanFileContents::kIntervalEntries; ++i) {
            plan.linearSteps[i] = 0.3f;
            plan.angularSteps[i] = 2.0f;
        }
        Row(jaw)->ReadPlanFile(plan, TimelineImage{"TreatmentNode1", 30, 30});
        // A failed ASSERT returns from this helper only; the calling test carries on. The same
        // holds for those in Drop.
        ASSERT_TRUE(tl.RebuildSteps(arch));
    }
    // Spaces the nodes 0.6 mm apart, so 3 nodes stand at 0, 0.6 and 1.2 mm. A call with a plain
    // count lands here, one with a braced list of distances in the overload above.
    void ReadPlan(int jaw, int nodes) {
        std::vector<double> mm;
        for (int i = 0; i < nodes; ++i) mm.push_back(0.6 * i);
        ReadPlan(jaw, mm);
    }
    // Bookmark `id` (its jaw from the id) dropped onto the row's blank frame.
    void Drop(int id, double mm) {
        // Ids up to 115 go to the upper row and ids from 116 to the lower one, which agrees with
        // the letter ranges NodeName is tested for.
        const int jaw = id >= 116 ? 1 : 0;
        auto b = std::make_unique<BookmarkRecord>();
        b->SetArch(jaw);
        b->GetTransforms()[MovedSlot(jaw)]->Copy(Pose(mm, 0, 0));
        const TimelineImage& blank = Row(jaw)->GetBlankFrame()->GetImage();
        // The drop point is the centre of the blank frame, worked out from its current bounds so
        // that it still hits after earlier drops.
        const double point[3] = {(blank.XMin() + blank.XMax()) / 2, (blank.YMin() + blank.YMax()) / 2, 0};
        ASSERT_TRUE(Row(jaw)->DropBookmark(id, TimelineImage{"bookmark", 30, 30}, *b, point));
        // Moving the pointer leaves the record at the same address, so the reference handed to
        // DropBookmark stays good.
        bookmarks[id] = std::move(b);
        ASSERT_TRUE(tl.RebuildSteps(arch));
    }
    std::unique_ptr<CAdjustArchPage> Open(int jaw) {
        auto page = MakeAdjustArchPage(jaw, &tl, arch);
        // EXPECT is used because ASSERT cannot appear in a function that returns a value.
        // OnInitDialog is called by hand after Create. Changes a test wants to see in the rows
        // must be made to the records before this point.
        EXPECT_TRUE(page->Create(nullptr, RECT{0, 0, 420, 300}, 0));
        EXPECT_TRUE(page->OnInitDialog());
        return page;
    }
};

std::string Cell(const CAdjustArchPage& page, int row, int column) {
    // A missing item and an item with empty text both come back as an empty string, so a test that
    // cares about the row must also check the row count.
    const QTableWidgetItem* item = page.ZoneList()->item(row, column);
    return item != nullptr ? item->text().toStdString() : std::string();
}
std::vector<std::string> Zones(const CAdjustArchPage& page) {
    std::vector<std::string> zones;
    for (int r = 0; r < page.ZoneList()->rowCount(); ++r) zones.push_back(Cell(page, r, 0));
    return zones;
}
std::string Text(const QLabel* label) { return label->text().toStdString(); }
// Selects a row and sends the list's click notice for it.
void Click(CAdjustArchPage& page, int row) {
    // Selecting from code raises no click signal, so the handler is called directly, once the
    // selection already looks as it would after a real click. A row of -1 stands for a click
    // beside the rows.
    if (row >= 0) page.ZoneList()->selectRow(row);
    else page.ZoneList()->clearSelection();
    page.OnZoneListClick(row);
}
// Moves a slider as the user would and lets it go.
void Release(QSlider* slider, int position) {
    // The value changes while the slider counts as held, and letting go emits sliderReleased. That
    // signal comes even when the position equals the old value, so a release at the same place is
    // still an edit.
    slider->setSliderDown(true);
    slider->setValue(position);
    slider->setSliderDown(false);
}

TEST_F(AdjustPages, TheTwinsDifferOnlyInJawAndIds) {
    CAdjustUpArchPage up;
    CAdjustDownArchPage down;
    EXPECT_EQ(up.GetJaw(), 0);
    EXPECT_EQ(down.GetJaw(), 1);
    EXPECT_EQ(up.GetTemplateId(), 262);
    EXPECT_EQ(down.GetTemplateId(), 263);
    EXPECT_EQ(up.GetTitle(), "上颌");
    EXPECT_EQ(down.GetTitle(), "下颌");
    EXPECT_EQ(up.GetRowCount(), 0);
    EXPECT_EQ(up.GetSelectedRow(), -1);
    // Before any timeline is attached, each kept entry already holds the default steps.
    for (int i = 0; i < CAdjustArchPage::kMaxZones; ++i) {
        EXPECT_FLOAT_EQ(down.GetKeptTranslation(i), 0.3f);
        EXPECT_FLOAT_EQ(down.GetKeptRotation(i), 2.0f);
    }
    // Holds the page by reference, so up and down must outlive the table.
    struct Case {
        const CAdjustArchPage& page;
        int id;
        const char* name;
    } cases[] = {
        {up, 101, "A"},     {up, 102, "B"},     {up, 115, "O"},     {up, 100, "Node"},  {up, 116, "Node"},
        {up, -1, "Node"},   {down, 116, "A"},   {down, 130, "O"},   {down, 115, "Node"}, {down, 131, "Node"},
        {down, 101, "Node"}, {down, 203, "Node"},
    };
    // A letter is the id's offset in its own jaw's range: 102 - 101 = 1 gives B, 130 - 116 = 14
    // gives O. Ids outside that range, including the other jaw's, fall back to "Node".
    for (const Case& c : cases) EXPECT_EQ(c.page.NodeName(c.id), c.name) << c.id;

    ReadPlan(0, 2);
    ReadPlan(1, 2);
    auto upper = Open(0), lower = Open(1);
    EXPECT_EQ(upper->ZoneList()->objectName(), "1136");
    EXPECT_EQ(lower->ZoneList()->objectName(), "1151");
    EXPECT_EQ(upper->TypeLabel()->objectName(), "1247");
    EXPECT_EQ(lower->TypeLabel()->objectName(), "1248");
    // The page window is never shown here, so isVisible would be false for any child. isVisibleTo
    // asks whether the label would appear if the page did, which shows that it is hidden itself.
    // Its text is still kept up to date and read by later tests.
    EXPECT_FALSE(lower->TypeLabel()->isVisibleTo(lower->GetWidget()));
    EXPECT_EQ(lower->TranslationSlider()->objectName(), "1004");
    EXPECT_EQ(lower->RotationSlider()->objectName(), "1005");
    EXPECT_EQ(lower->TranslationValueLabel()->objectName(), "1149");
    EXPECT_EQ(lower->RotationValueLabel()->objectName(), "1150");
    auto* rotationCaption = lower->GetWidget()->findChild<QLabel*>("1243");
    auto* translationCaption = lower->GetWidget()->findChild<QLabel*>("1242");
    ASSERT_NE(rotationCaption, nullptr);
    ASSERT_NE(translationCaption, nullptr);
    EXPECT_EQ(Text(rotationCaption), "Rotaion Adjustment");
    EXPECT_EQ(Text(translationCaption), "Translation Adjustment");

    QTableWidget* list = lower->ZoneList();
    ASSERT_EQ(list->columnCount(), 3);
    const char* headers[] = {"Zone", "Translation(mm)", "Rotation(degree)"};
    const int widths[] = {80, 80, 60};
    // At least the set widths, and wide enough for the titles; the list shows
    // every column without scrolling.
    int total = 0;
    for (int c = 0; c < 3; ++c) {
        EXPECT_EQ(list->horizontalHeaderItem(c)->text().toStdString(), headers[c]);
        EXPECT_GE(list->columnWidth(c), widths[c]);
        EXPECT_GE(list->columnWidth(c), list->horizontalHeader()->fontMetrics().horizontalAdvance(headers[c]));
        total += list->columnWidth(c);
    }
    EXPECT_GE(list->minimumWidth(), total);
    EXPECT_TRUE(list->showGrid());
    EXPECT_TRUE(list->horizontalHeader()->sectionsMovable());
    EXPECT_EQ(list->selectionBehavior(), QAbstractItemView::SelectRows);
    // One translation unit is 0.1 mm and one rotation unit half a degree, so the ranges cover 0.10
    // to 0.50 mm and 0.5 to 5.0 degrees.
    EXPECT_EQ(lower->TranslationSlider()->minimum(), 1);
    EXPECT_EQ(lower->TranslationSlider()->maximum(), 5);
    EXPECT_EQ(lower->RotationSlider()->minimum(), 1);
    EXPECT_EQ(lower->RotationSlider()->maximum(), 10);
}

TEST_F(AdjustPages, OneZoneBetweenEachPairOfNodes) {
    struct Case {
        int jaw;
        int nodes;
        int zones;
    } cases[] = {{0, 2, 1}, {1, 2, 1}, {0, 3, 2}, {1, 15, 14}, {0, 15, 14}};
    // Jaw 0 goes through 2, 3 and 15 nodes on one timeline, so each read has to replace the nodes
    // of the one before; left-over nodes would raise the zone count.
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "jaw " << c.jaw << ", " << c.nodes << " nodes");
        ReadPlan(c.jaw, c.nodes);
        auto page = Open(c.jaw);
        EXPECT_EQ(page->GetRowCount(), c.zones);
        std::vector<std::string> expected;
        for (int k = 1; k <= c.zones; ++k)
            expected.push_back("Node" + std::to_string(k) + "->Node" + std::to_string(k + 1));
        EXPECT_EQ(Zones(*page), expected);
        for (int r = 0; r < c.zones; ++r) {
            EXPECT_EQ(Cell(*page, r, 1), "0.30");
            EXPECT_EQ(Cell(*page, r, 2), "2.0");
        }
        // Row 0 is selected and the controls are live.
        EXPECT_EQ(page->GetSelectedRow(), 0);
        EXPECT_TRUE(page->ZoneList()->selectionModel()->isRowSelected(0, {}));
        EXPECT_TRUE(page->TranslationSlider()->isEnabled());
        EXPECT_TRUE(page->RotationValueLabel()->isEnabled());
        // The positions come from the steps: 10 x 0.3 gives 3 and 2 x 2.0 gives 4.
        EXPECT_EQ(page->TranslationSlider()->value(), 3);
        EXPECT_EQ(page->RotationSlider()->value(), 4);
        EXPECT_EQ(Text(page->TranslationValueLabel()), "0.30");
        EXPECT_EQ(Text(page->RotationValueLabel()), "2.0");
        EXPECT_EQ(Text(page->TypeLabel()), "类型：步距表");
    }
}

TEST_F(AdjustPages, ZonesAreNamedByBookmarkLetters) {
    // Zones follow the order of the drops, not of the letters: A, C, B gives "A->C" and "C->B".
    Drop(101, 0.0);
    Drop(103, 1.0);
    Drop(102, 2.0);
    Drop(116, 0.0);
    Drop(130, 1.5);
    auto upper = Open(0), lower = Open(1);
    EXPECT_EQ(Zones(*upper), (std::vector<std::string>{"A->C", "C->B"}));
    EXPECT_EQ(Zones(*lower), (std::vector<std::string>{"A->O"}));

    // Nodes read from a file count on: a bookmark after them keeps its letter.
    ReadPlan(0, 2);
    // Id 105 is the fifth of the upper range, hence E, although it is the third node of the row.
    Drop(105, 3.0);
    EXPECT_EQ(Zones(*Open(0)), (std::vector<std::string>{"Node1->Node2", "Node2->E"}));
}

TEST_F(AdjustPages, NoZoneWithoutTwoNodes) {
    auto empty = Open(0);
    EXPECT_EQ(empty->GetRowCount(), 0);
    EXPECT_EQ(empty->GetSelectedRow(), -1);
    EXPECT_FALSE(empty->TranslationSlider()->isEnabled());
    EXPECT_FALSE(empty->RotationSlider()->isEnabled());
    // The blank type text is a single space, not an empty string.
    EXPECT_EQ(Text(empty->TypeLabel()), " ");
    // Nothing to write into: releasing a slider does nothing.
    Release(empty->TranslationSlider(), 5);
    EXPECT_EQ(empty->ZoneList()->rowCount(), 0);

    // One node still makes no zone, because a zone needs a node at both ends.
    Drop(101, 0.0);
    auto single = Open(0);
    EXPECT_EQ(single->GetRowCount(), 0);
    EXPECT_EQ(single->ZoneList()->rowCount(), 0);
}

TEST_F(AdjustPages, SlidersFollowTheSelectedZone) {
    ReadPlan(0, {0.0, 1.0, 2.0});
    // Points at the row's interval records, indexed by zone. It is fetched after ReadPlan and read
    // again later to see what the page has written.
    TreatmentInteractorIntervalInfo* records = Records(0);
    records[1].SetLinearStep(0.25f);
    records[1].SetAngularStep(2.5f);
    records[1].SetManualSteps(true);
    auto page = Open(0);
    EXPECT_EQ(Cell(*page, 1, 1), "0.25");
    EXPECT_EQ(Cell(*page, 1, 2), "2.5");
    EXPECT_FLOAT_EQ(page->GetKeptTranslation(1), 0.25f);
    EXPECT_FLOAT_EQ(page->GetKeptRotation(1), 2.5f);

    // The click truncates: 10 x 0.25 gives 2, 2 x 2.5 gives 5.
    Click(*page, 1);
    EXPECT_EQ(page->GetSelectedRow(), 1);
    EXPECT_EQ(page->TranslationSlider()->value(), 2);
    EXPECT_EQ(page->RotationSlider()->value(), 5);
    // The label is built from the truncated slider position, 2 x 0.1, while the cell showed the
    // exact 0.25.
    EXPECT_EQ(Text(page->TranslationValueLabel()), "0.20");
    EXPECT_EQ(Text(page->RotationValueLabel()), "2.5");
    // The text follows the record's manual flag: this one means manual intervention, the one for
    // zone 0 below means the step table.
    EXPECT_EQ(Text(page->TypeLabel()), "类型：人工干预");

    Click(*page, 0);
    EXPECT_EQ(page->TranslationSlider()->value(), 3);
    EXPECT_EQ(Text(page->TypeLabel()), "类型：步距表");

    // Releasing writes the slider's value into the selected row and marks
    // the zone uniform; the record's steps wait for OK.
    Release(page->TranslationSlider(), 2);
    // Each slider writes its own column, so the rotation cell keeps its value.
    EXPECT_EQ(Cell(*page, 0, 1), "0.20");
    EXPECT_EQ(Cell(*page, 0, 2), "2.0");
    EXPECT_TRUE(records[0].IsManualSteps());
    EXPECT_FLOAT_EQ(records[0].GetLinearStep(), 0.3f);
    Release(page->RotationSlider(), 7);
    EXPECT_EQ(Cell(*page, 0, 2), "3.5");
    EXPECT_EQ(Text(page->RotationValueLabel()), "3.5");
    EXPECT_FLOAT_EQ(records[0].GetAngularStep(), 2.0f);

    // A click beside the rows: sliders back to their middle, controls off,
    // the selected row kept.
    Click(*page, -1);
    EXPECT_EQ(page->TranslationSlider()->value(), 3);
    EXPECT_EQ(page->RotationSlider()->value(), 4);
    EXPECT_FALSE(page->TranslationSlider()->isEnabled());
    EXPECT_FALSE(page->RotationValueLabel()->isEnabled());
    EXPECT_EQ(Text(page->TypeLabel()), " ");
    EXPECT_EQ(page->GetSelectedRow(), 0);
    // Three nodes make zones 0 and 1, so this is the entry just past the last zone; the edits and
    // the click beside the rows must not flag it.
    EXPECT_FALSE(records[2].IsManualSteps());
}

TEST_F(AdjustPages, ChannelClicksAndKeysAlsoWriteTheRow) {
    ReadPlan(1, 3);
    auto page = Open(1);
    Click(*page, 1);
    // A page step changes the value without the slider being held, so sliderReleased never comes
    // and the page has to notice the change another way. The step takes the slider from 3 to 4.
    page->TranslationSlider()->triggerAction(QAbstractSlider::SliderPageStepAdd);
    // Lets work posted to the event loop run before the cell is read.
    QCoreApplication::processEvents();
    EXPECT_EQ(page->TranslationSlider()->value(), 4);
    EXPECT_EQ(Cell(*page, 1, 1), "0.40");
    EXPECT_TRUE(Records(1)[1].IsManualSteps());
    EXPECT_FALSE(Records(1)[0].IsManualSteps());
}

TEST_F(AdjustPages, ClicksOnTheListReachThePage) {
    ReadPlan(0, 4);
    auto page = Open(0);
    page->GetWidget()->resize(420, 300);
    page->ShowWindow(SW_SHOW);
    QTableWidget* list = page->ZoneList();
    // Real mouse events need a laid-out window on screen, which is why this test shows the page
    // and waits for it.
    ASSERT_TRUE(testsupport::WaitUntilExposed(list));
    // The click goes to the viewport because visualRect gives viewport coordinates. Four nodes
    // make three zones, so row 2 is the last.
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualRect(list->model()->index(2, 0)).center());
    EXPECT_EQ(page->GetSelectedRow(), 2);
    EXPECT_TRUE(list->selectionModel()->isRowSelected(2, {}));
    // Below the last row: nothing selected, the controls off.
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, QPoint(5, list->viewport()->height() - 3));
    EXPECT_TRUE(list->selectionModel()->selectedRows().isEmpty());
    EXPECT_FALSE(page->TranslationSlider()->isEnabled());
    // The list has no selection left, yet the page still remembers the last row.
    EXPECT_EQ(page->GetSelectedRow(), 2);
}

TEST_F(AdjustPages, OkWritesEveryRowAndRebuilds) {
    ReadPlan(0, {0.0, 1.2, 3.0});
    TreatmentInteractorIntervalInfo* records = Records(0);
    records[0].SetLinearStep(0.25f);
    const int before = Row(0)->GetTotalSteps();
    auto page = Open(0);
    Click(*page, 1);
    Release(page->TranslationSlider(), 1);  // 0.10 mm: many more steps
    Release(page->RotationSlider(), 3);
    page->OnOK();
    EXPECT_TRUE(messages.empty());
    // Row 0 was selected on opening, where its slider could only show 0.20. The exact 0.25 comes
    // through OK, so merely selecting a row must not write the slider value back.
    EXPECT_FLOAT_EQ(records[0].GetLinearStep(), 0.25f);
    EXPECT_FLOAT_EQ(records[0].GetAngularStep(), 2.0f);
    // OK writes the steps of untouched rows too, but leaves their flag alone.
    EXPECT_FALSE(records[0].IsManualSteps());
    EXPECT_FLOAT_EQ(records[1].GetLinearStep(), 0.1f);
    EXPECT_FLOAT_EQ(records[1].GetAngularStep(), 1.5f);
    EXPECT_TRUE(records[1].IsManualSteps());
    // The plan was arranged with the new steps: 1.8 mm at 0.1 mm a step.
    const int after = Row(0)->GetTotalSteps();
    EXPECT_GT(after, before);
    EXPECT_GE(Row(0)->GetNodeList()->GetIntervalStepCount(1), 18);
    // Building once more must give the same count, which shows that OnOK had already arranged the
    // plan with the new steps.
    ASSERT_TRUE(tl.RebuildSteps(arch));
    EXPECT_EQ(Row(0)->GetTotalSteps(), after);
}

TEST_F(AdjustPages, APlanTooLongGetsTheStepsBack) {
    ReadPlan(0, {0.0, 1.0, 10.0});
    TreatmentInteractorIntervalInfo* records = Records(0);
    // At 0.3 mm a step the 9 mm between the last two nodes take about 30 steps, so the plan is
    // acceptable before the edit.
    const int before = Row(0)->GetTotalSteps();
    auto page = Open(0);
    // Zone 0 made uniform at 0.5 mm, then zone 1 at 0.1 mm: 90 steps.
    Release(page->TranslationSlider(), 5);
    Click(*page, 1);
    Release(page->TranslationSlider(), 1);
    Release(page->RotationSlider(), 2);
    page->OnOK();
    EXPECT_EQ(messages, std::vector<std::string>{kTooLongUpper});
    // Both zones get back the steps they had on opening, including zone 0, which was edited first
    // and is no longer selected.
    for (int i : {0, 1}) {
        EXPECT_FLOAT_EQ(records[i].GetLinearStep(), 0.3f) << i;
        EXPECT_FLOAT_EQ(records[i].GetAngularStep(), 2.0f) << i;
    }
    // The selected zone is back on the step-limit table; the other keeps its flag.
    EXPECT_FALSE(records[1].IsManualSteps());
    EXPECT_TRUE(records[0].IsManualSteps());
    // And the plan was rebuilt from the restored steps.
    EXPECT_LT(Row(0)->GetTotalSteps(), 80);
    EXPECT_EQ(Row(0)->GetTotalSteps(), before);
}

TEST_F(AdjustPages, CancelLeavesTheZonesAsFound) {
    ReadPlan(0, 4);
    TreatmentInteractorIntervalInfo* records = Records(0);
    // Set before Open, so this flag is part of the state Cancel has to bring back.
    records[2].SetManualSteps(true);
    auto page = Open(0);
    Release(page->TranslationSlider(), 5);
    Click(*page, 2);
    Release(page->RotationSlider(), 10);
    Click(*page, 1);
    Release(page->RotationSlider(), 1);
    // The flags are already changed in the records at this point, so Cancel has to undo them; the
    // steps were never written.
    EXPECT_TRUE(records[0].IsManualSteps());
    EXPECT_TRUE(records[1].IsManualSteps());
    page->OnCancel();
    const bool uniform[] = {false, false, true};
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(records[i].IsManualSteps(), uniform[i]) << i;
        EXPECT_FLOAT_EQ(records[i].GetLinearStep(), 0.3f) << i;
        EXPECT_FLOAT_EQ(records[i].GetAngularStep(), 2.0f) << i;
    }
}

TEST_F(AdjustPages, AZeroStepStaysWithItsOwnZone) {
    ReadPlan(0, {0.0, 0.6, 1.2, 1.8});
    TreatmentInteractorIntervalInfo* records = Records(0);
    records[1].SetLinearStep(0.0f);
    records[2].SetLinearStep(0.4f);
    records[2].SetAngularStep(1.5f);
    auto page = Open(0);
    ASSERT_EQ(page->GetRowCount(), 3);
    EXPECT_EQ(Zones(*page), (std::vector<std::string>{"Node1->Node2", "Node2->Node3", "Node3->Node4"}));
    // A zero step shows as a blank cell, but its row stays. If it were skipped, zone 2's 0.40
    // would move up into row 1 and OK would write it to the wrong zone.
    EXPECT_EQ(Cell(*page, 1, 1), "");
    EXPECT_EQ(Cell(*page, 1, 2), "2.0");
    EXPECT_EQ(Cell(*page, 2, 1), "0.40");
    EXPECT_EQ(Cell(*page, 2, 2), "1.5");
    page->OnOK();
    EXPECT_FLOAT_EQ(records[1].GetLinearStep(), 0.0f);
    EXPECT_FLOAT_EQ(records[2].GetLinearStep(), 0.4f);
    EXPECT_FLOAT_EQ(records[2].GetAngularStep(), 1.5f);
}

TEST_F(AdjustPages, TheSheetHoldsThePagesOfPlansWithZones) {
    struct Case {
        int upperNodes, lowerNodes;
        std::vector<std::string> titles;
    } cases[] = {
        {3, 1, {"上颌"}}, {0, 2, {"下颌"}}, {2, 4, {"上颌", "下颌"}}, {1, 0, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.upperNodes << " and " << c.lowerNodes << " nodes");
        // A count of 0 means no plan is read, so the nodes of the previous case must be cleared
        // first.
        tl.ClearNodes();
        if (c.upperNodes > 0) ReadPlan(0, c.upperNodes);
        if (c.lowerNodes > 0) ReadPlan(1, c.lowerNodes);
        std::vector<std::string> titles;
        int prompts = 0;
        // Declared after titles and prompts, which it captures by reference, so it is gone before
        // they are. It reads the sheet during the prompt, while the sheet is open.
        platform::Responder sheetAnswer([&](const platform::Prompt& p) -> std::optional<platform::Answer> {
            if (p.kind != platform::PromptKind::Dialog) return std::nullopt;
            ++prompts;
            auto* sheet = static_cast<PropertySheet*>(p.dialog);
            EXPECT_EQ(p.title, "Step Adjustment");
            EXPECT_EQ(sheet->GetActiveIndex(), 0);
            for (int i = 0; i < sheet->GetPageCount(); ++i) titles.push_back(sheet->GetPage(i)->GetTitle());
            return platform::Answer::Id(IDCANCEL);
        });
        EXPECT_EQ(RunStepAdjustment(&tl, arch), IDCANCEL);
        // With no zone in either plan no sheet is put up at all, and the call still returns
        // IDCANCEL.
        EXPECT_EQ(prompts, c.titles.empty() ? 0 : 1);
        EXPECT_EQ(titles, c.titles);
    }
}

TEST_F(AdjustPages, OkOnTheSheetReachesBothPlans) {
    ReadPlan(0, 3);
    ReadPlan(1, 3);
    platform::Responder sheetAnswer([&](const platform::Prompt& p) -> std::optional<platform::Answer> {
        if (p.kind != platform::PromptKind::Dialog) return std::nullopt;
        auto* sheet = static_cast<PropertySheet*>(p.dialog);
        auto* box = sheet->GetWidget()->findChild<QDialogButtonBox*>();
        EXPECT_EQ(box->button(QDialogButtonBox::Ok)->text().toStdString(), "OK");
        EXPECT_EQ(box->button(QDialogButtonBox::Cancel)->text().toStdString(), "Cancel");
        for (int i = 0; i < 2; ++i) {
            // Both plans have zones, so both pages are present and the page index equals the jaw.
            auto* page = static_cast<CAdjustArchPage*>(sheet->GetPage(i));
            Click(*page, 1);
            // The upper page gets 2, or 0.2 mm, and the lower one 3, or 0.3 mm. The lower slider
            // already stood at 3, so its manual flag below comes from the release alone.
            Release(page->TranslationSlider(), 2 + i);
        }
        return platform::Answer::Id(IDOK);
    });
    EXPECT_EQ(RunStepAdjustment(&tl, arch), IDOK);
    EXPECT_FLOAT_EQ(Records(0)[1].GetLinearStep(), 0.2f);
    EXPECT_FLOAT_EQ(Records(1)[1].GetLinearStep(), 0.3f);
    EXPECT_TRUE(Records(0)[1].IsManualSteps());
    EXPECT_TRUE(Records(1)[1].IsManualSteps());
    // Row 0 was selected when the page opened but no slider was released on it, so it stays
    // unflagged.
    EXPECT_FALSE(Records(0)[0].IsManualSteps());
    EXPECT_TRUE(messages.empty());
}

}  // namespace
