/*
 * Checks several small controls that do not depend on each other: a string array, a tooltip, a
 * picture box, a coloured list, a button and a slider. Rules that are plain arithmetic, such as
 * placement, drawing style and colour bands, are tested through static functions with tables of
 * numbers and need no window. The rest is created on a recording parent, which collects the
 * messages sent to it, while menus and message boxes are answered by a scripted responder that
 * must exist before the call that opens them.
 */
#include "ControlsFixture.h"
#include "controls/ActorToolTip.h"
#include "controls/BtnSt.h"
#include "controls/ColorListCtrl.h"
#include "controls/PictureBox.h"
#include "controls/SliderCtrlEx.h"
#include "controls/SortStringArray.h"
#include "controls/SysColors.h"
#include "platform/fs.h"
#include "platform/ui.h"
#include "support/TempEnv.h"

#include <vtkCamera.h>
#include <vtkNew.h>
#include <vtkRenderWindow.h>
#include <vtkRenderer.h>

#include <QImage>
#include <QPixmap>
#include <QPushButton>
#include <QSlider>
#include <QTableWidget>
#include <QTest>

#include <gtest/gtest.h>

#include <filesystem>

namespace {

using testsupport::TempFolder;

// ---- sorted string array ----------------------------------------------------------

TEST(SortStringArray, CaseInsensitiveStableBubbleSort) {
    // Sort works in place, so the loop below takes each case by non-const reference. Equal texts
    // keep their order: in a, B, A, b the "a" stays ahead of "A", and "B" ahead of "b".
    struct Case {
        CSortStringArray in;
        CSortStringArray out;
    } cases[] = {
        {{"b", "A", "a"}, {"A", "a", "b"}},
        {{"a", "B", "A", "b"}, {"a", "A", "B", "b"}},
        {{}, {}},
        {{"only"}, {"only"}},
        {{"Zeta", "alpha", "Mu"}, {"alpha", "Mu", "Zeta"}},
    };
    for (Case& c : cases) {
        c.in.Sort();
        EXPECT_EQ(c.in, c.out);
    }
    CSortStringArray pair{"b", "a"};
    // The index names the first string of a pair, so the last index has no partner. The return
    // value tells whether a swap took place, which is why the second call on the same pair gives
    // false.
    EXPECT_FALSE(pair.CompareAndSwap(1));  // no next string
    EXPECT_TRUE(pair.CompareAndSwap(0));
    EXPECT_FALSE(pair.CompareAndSwap(0));
}

// ---- tooltip -------------------------------------------------------------------------

TEST(ActorToolTip, TextsByIndex) {
    RecordingParent parent;
    CActorToolTip tip;
    ASSERT_TRUE(tip.Create(&parent, RECT{10, 10, 120, 30}, WS_CHILD));
    tip.SetTipText(6);
    EXPECT_EQ(tip.GetTipText(), " 放大 ");
    // Neither 22 nor -1 is a valid index, and both leave the earlier text in place. Index 21 is
    // still accepted.
    tip.SetTipText(22);
    tip.SetTipText(-1);
    EXPECT_EQ(tip.GetTipText(), " 放大 ");
    tip.SetTipText(21);
    EXPECT_EQ(tip.GetTipText(), " 按钮 ");
    EXPECT_EQ(CActorToolTip::TipText(15), " 左右碰撞显示 ");
    // A child window counts as visible only while its parent is shown, so the parent has to be
    // shown first.
    parent.ShowWindow(SW_SHOW);
    tip.ShowTip();
    EXPECT_TRUE(tip.IsWindowVisible());
    tip.HideTip();
    EXPECT_FALSE(tip.IsWindowVisible());
}

TEST(ActorToolTip, WindowYCountsFromTheTop) {
    vtkNew<vtkRenderWindow> window;
    window->SetSize(800, 600);
    vtkNew<vtkRenderer> renderer;
    window->AddRenderer(renderer);
    renderer->GetActiveCamera()->ParallelProjectionOn();
    // The parallel scale is half the view height in world units. The view therefore spans y from
    // -1 to 1 over 600 pixels, 300 pixels for each unit.
    renderer->GetActiveCamera()->SetParallelScale(1.0);
    // The bottom edge of the view shows at display y 0.
    const double bottom[3] = {0.0, -1.0, 0.0};
    auto p = CActorToolTip::WorldToWindow(bottom, renderer);
    EXPECT_NEAR(p[0], 400.0, 1e-6);
    // VTK counts display y from the bottom and a window counts it from the top, so the result is
    // 600 - 0 = 600 here and 600 - 300 = 300 for the centre.
    EXPECT_NEAR(p[1], 600.0, 1e-6);
    const double centre[3] = {0.0, 0.0, 0.0};
    p = CActorToolTip::WorldToWindow(centre, renderer);
    EXPECT_NEAR(p[1], 300.0, 1e-6);
}

// ---- picture box ----------------------------------------------------------------------

TEST(PictureBox, CyclesThroughThreeBitmaps) {
    TempFolder folder;
    const QColor colours[3] = {Qt::red, Qt::green, Qt::blue};
    // Each bitmap has its own size and colour, 20x10, 30x15 and 40x20, so the size of the box
    // alone tells which one is shown.
    for (int i = 0; i < 3; ++i) {
        QImage image(20 + 10 * i, 10 + 5 * i, QImage::Format_RGB32);
        image.fill(colours[i]);
        ASSERT_TRUE(image.save(QString::fromStdString(folder / ("b" + std::to_string(i) + ".bmp"))));
    }
    RecordingParent parent;
    CPictureBox box;
    ASSERT_TRUE(box.Create(RECT{5, 6, 200, 100}, &parent, 7));
    for (int i = 0; i < 3; ++i) ASSERT_TRUE(box.LoadBitmapAt(i, folder / ("b" + std::to_string(i) + ".bmp")));
    // There are three slots, 0 to 2. A bad slot and a missing file both return false.
    EXPECT_FALSE(box.LoadBitmapAt(3, folder / "b0.bmp"));
    EXPECT_FALSE(box.LoadBitmapAt(0, folder / "missing.bmp"));
    box.ShowImage(0);
    const qint64 first = box.GetShownBitmap()->toImage().pixel(0, 0);
    // Three steps from image 0 pass 1 and 2 and wrap round to 0, so index and pixel must match the
    // start.
    for (int i = 0; i < 3; ++i) box.NextImage();
    EXPECT_EQ(box.GetImageIndex(), 0);
    EXPECT_EQ(box.GetShownBitmap()->toImage().pixel(0, 0), first);
    // The box takes the size of the bitmap shown.
    box.NextImage();
    // Image 1 is 30x15, and the corner (5,6) stays fixed. The size of 195x94 given to Create no
    // longer counts.
    EXPECT_EQ(box.GetRect().right, 5 + 30);
    EXPECT_EQ(box.GetRect().bottom, 6 + 15);
    EXPECT_TRUE(box.HitTest(POINT{5, 6}));
    // Right and bottom lie outside the box, as usual for a RECT: with edges at 35 and 21, the
    // point (34,20) is the last one inside.
    EXPECT_TRUE(box.HitTest(POINT{34, 20}));
    EXPECT_FALSE(box.HitTest(POINT{35, 10}));  // right edge
    EXPECT_FALSE(box.HitTest(POINT{10, 21}));  // bottom edge
    EXPECT_TRUE(box.ShowBitmapFile(folder / "b2.bmp"));
    EXPECT_EQ(box.GetRect().right, 5 + 40);
}

// ---- colour list -----------------------------------------------------------------------

TEST(ColorListCtrl, ColumnsRowsAndColours) {
    RecordingParent parent;
    CColorListCtrl list(3);
    ASSERT_TRUE(list.Create(&parent, RECT{0, 0, 320, 200}, WS_CHILD | WS_VISIBLE));
    // Widths are percentages that must add up to 100, with one entry for each of the three columns
    // given to the constructor. This call adds up to 90 and the one with two columns has the wrong
    // count; the refused call leaves the table without columns.
    EXPECT_FALSE(list.SetColumns({"A", "B", "C"}, {30, 30, 30}));
    EXPECT_EQ(list.Table()->columnCount(), 0);
    EXPECT_FALSE(list.SetColumns({"A", "B"}, {50, 50}));
    ASSERT_TRUE(list.SetColumns({"A", "B", "C"}, {50, 30, 20}));
    EXPECT_EQ(list.Table()->columnWidth(0), 150);  // 50% of (320 - 20)

    // The number of texts must equal the number of columns; otherwise no row is added and -1 comes
    // back.
    EXPECT_EQ(list.AddItem({"1", "2"}, 0), -1);
    EXPECT_EQ(list.AddItem({"a", "b", "c"}, 0), 0);
    EXPECT_EQ(list.AddItem({"x", "y", "z"}, 99), 1);  // past the end: appended
    // Inserting at 1 pushes the "x" row down to 2, so the order is now a, m, x.
    EXPECT_EQ(list.AddItem({"m", "n", "o"}, 1), 1);
    EXPECT_EQ(list.GetItemText(2, 0), "x");
    list.SetCellBkColor(RGB(200, 10, 10), 2, 1);
    list.SetCellTextColor(RGB(0, 0, 90), 2, 2);
    list.SetCellBkColor(RGB(1, 1, 1), 2, 3);  // beyond the columns: ignored
    EXPECT_EQ(list.GetCellBkColor(2, 1), RGB(200, 10, 10));
    EXPECT_EQ(list.GetCellTextColor(2, 2), RGB(0, 0, 90));
    // Reading a cell outside the columns gives the system colours, so callers need not check the
    // index first.
    EXPECT_EQ(list.GetCellBkColor(0, 7), GetSysColor(COLOR_WINDOW));
    EXPECT_EQ(list.GetCellTextColor(0, 7), GetSysColor(COLOR_WINDOWTEXT));
    list.SetItemData(1, 77);
    EXPECT_EQ(list.GetItemData(1), 77u);
    EXPECT_FALSE(list.SelectItem(-1, true));
    EXPECT_TRUE(list.SelectItem(1, true));
    list.DeleteAllItems();
    EXPECT_EQ(list.GetItemCount(), 0);
}

// The style depends on what is being redrawn as well as on the flags: a focused list with a
// focused row that is not highlighted gets 3 after a selection change but 1 on a full redraw. A
// highlighted row in a list without focus gets 4 for each of the three kinds.
TEST(ColorListCtrl, DrawingStyles) {
    using K = CColorListCtrl::DrawKind;
    struct Case {
        K kind;
        bool listFocused, rowFocused, highlighted;
        int style;
    } cases[] = {
        {K::FocusChange, true, true, true, 1},    {K::FocusChange, true, false, true, 2},
        {K::FocusChange, true, false, false, 3},  {K::FocusChange, false, true, true, 4},
        {K::SelectionChange, true, true, false, 3}, {K::SelectionChange, true, false, true, 2},
        {K::SelectionChange, false, false, true, 4}, {K::Full, true, true, false, 1},
        {K::Full, false, false, true, 4},         {K::Full, false, true, false, 3},
    };
    for (const Case& c : cases)
        EXPECT_EQ(CColorListCtrl::DrawStyle(c.kind, c.listFocused, c.rowFocused, c.highlighted), c.style)
            << static_cast<int>(c.kind) << c.listFocused << c.rowFocused << c.highlighted;
}

// ---- owner-drawn button ---------------------------------------------------------------

TEST(BtnSt, SettersIgnoreValuesOutOfRange) {
    RecordingParent parent;
    CBtnSt button;
    ASSERT_TRUE(button.Create(&parent, RECT{10, 10, 110, 40}, "Open", CBtnSt::BS_DEFPUSHBUTTON, 5));
    EXPECT_TRUE(button.GetDefault());
    EXPECT_FALSE(button.IsCheckBox());
    button.SetAlign(2);
    // Alignment 3 is out of range, so the 2 set just before stays.
    button.SetAlign(3);
    EXPECT_EQ(button.GetAlign(), 2);
    COLORREF c = 0x123456;
    // Colour indexes run from 0 to 5. For a bad index the result is 3 and the caller's variable
    // keeps its value; 0 means success.
    EXPECT_EQ(button.GetColor(6, &c), 3u);
    EXPECT_EQ(c, 0x123456u);
    EXPECT_EQ(button.SetColor(6, 0), 3u);
    EXPECT_EQ(button.SetColor(0, RGB(9, 9, 9)), 0u);
    EXPECT_EQ(button.GetColor(0, &c), 0u);
    EXPECT_EQ(c, RGB(9, 9, 9));
    button.SetDefaultColors();
    button.GetColor(0, &c);
    EXPECT_EQ(c, GetSysColor(COLOR_BTNFACE));
    button.GetColor(5, &c);
    EXPECT_EQ(c, GetSysColor(COLOR_BTNTEXT));
    // The address is cut to 259 bytes.
    button.SetURL(std::string(300, 'u').c_str());
    EXPECT_EQ(button.GetURL().size(), 259u);
    std::string wide;
    for (int i = 0; i < 100; ++i) wide += "牙";  // three bytes each
    button.SetURL(wide.c_str());
    // 259 bytes would hold 86 characters of three bytes and one byte of the next. The cut moves
    // back to the character boundary at 86 * 3 = 258.
    EXPECT_EQ(button.GetURL().size(), 258u);  // never half a character
    button.SetTooltipText("Opens the case");
    EXPECT_EQ(button.GetWidget()->toolTip().toStdString(), "Opens the case");
    button.ActivateTooltip(false);
    EXPECT_TRUE(button.GetWidget()->toolTip().isEmpty());
}

TEST(BtnSt, CheckBoxModeTogglesOnEachClick) {
    RecordingParent parent;
    CBtnSt button;
    ASSERT_TRUE(button.Create(&parent, RECT{10, 10, 110, 40}, "Lock", CBtnSt::BS_CHECKBOX | 1, 6));
    ASSERT_TRUE(button.IsCheckBox());
    auto* widget = static_cast<QPushButton*>(button.GetWidget());
    QTest::mouseClick(widget, Qt::LeftButton);
    EXPECT_EQ(button.GetCheck(), 1);
    QTest::mouseClick(widget, Qt::LeftButton);
    EXPECT_EQ(button.GetCheck(), 0);
    // Each click also reaches the parent.
    EXPECT_EQ(parent.Take(WM_COMMAND).size(), 2u);
    CBtnSt plain;
    ASSERT_TRUE(plain.Create(&parent, RECT{10, 50, 110, 80}, "Plain", 0, 7));
    // The call is ignored without an error, so code that shares a button between modes must look
    // at GetCheck or IsCheckBox.
    plain.SetCheck(1);
    EXPECT_EQ(plain.GetCheck(), 0);  // only in check-box mode
}

TEST(BtnSt, MenuOnClickGoesThroughTheResponder) {
    RecordingParent parent;
    CBtnSt button;
    ASSERT_TRUE(button.Create(&parent, RECT{10, 10, 110, 40}, "More", 0, 8));
    PopupMenu menu;
    menu.AppendMenu(MF_STRING, 501, "First");
    menu.AppendMenu(MF_STRING, 502, "Second");
    button.SetMenu(&menu, &parent);
    platform::Responder answer({platform::Answer::Command(502)});
    // Called directly, without a mouse event. The menu is shown and answered inside this call, so
    // the prompt can be inspected right after it.
    button.OnClicked();
    ASSERT_EQ(answer.Prompts().size(), 1u);
    EXPECT_EQ(answer.Prompts()[0].items.size(), 2u);
    // A posted message needs a running event loop; without this wait the parent would not have
    // received it yet.
    QTest::qWait(20);  // the command is posted to the owner
    const auto commands = parent.Take(WM_COMMAND);
    ASSERT_EQ(commands.size(), 1u);
    // The low word of the first message parameter holds the chosen command id.
    EXPECT_EQ(LOWORD(std::get<1>(commands[0])), 502);
}

// Checks the placement of a 16x16 image in a 100x40 button. Alignment 0 puts the image left, 1 on
// top and 2 right, with a margin of 3 pixels; without a caption it is centred both ways.
TEST(BtnSt, ImageAndCaptionPlacement) {
    const RECT client{0, 0, 100, 40};
    const SIZE image{16, 16};
    // For the left alignment the image starts at x 3 and y (40 - 16) / 2 = 12, and the caption
    // follows at 19 + 3 = 22. Pressing moves the image by one pixel right and down but leaves the
    // caption rectangle alone.
    struct Case {
        int align;
        bool caption, pressed;
        RECT image, caption_;
    } cases[] = {
        {0, true, false, {3, 12, 19, 28}, {22, 0, 100, 40}},
        {1, true, false, {42, 3, 58, 19}, {0, 19, 100, 40}},
        {2, true, false, {81, 12, 97, 28}, {3, 0, 81, 40}},
        {0, false, false, {42, 12, 58, 28}, {0, 0, 100, 40}},
        {0, true, true, {4, 13, 20, 29}, {22, 0, 100, 40}},
    };
    for (const Case& c : cases) {
        const CBtnSt::Placement p = CBtnSt::Place(client, image, c.caption, c.align, c.pressed);
        EXPECT_EQ(p.image.left, c.image.left) << c.align;
        EXPECT_EQ(p.image.top, c.image.top) << c.align;
        EXPECT_EQ(p.image.right, c.image.right) << c.align;
        EXPECT_EQ(p.image.bottom, c.image.bottom) << c.align;
        EXPECT_EQ(p.caption.left, c.caption_.left) << c.align;
        EXPECT_EQ(p.caption.top, c.caption_.top) << c.align;
        EXPECT_EQ(p.caption.right, c.caption_.right) << c.align;
    }
}

// ---- colour-range slider ----------------------------------------------------------------

TEST(SliderCtrlEx, RangesMapOntoTheChannel) {
    // Channel 10..210 with a 10-pixel thumb: positions 0..1000 on 190 pixels from x 15.
    const COLORREF a = RGB(255, 255, 0), b = RGB(255, 128, 0);
    SliderPaintPlan plan;
    // The ends of the travel lie half a thumb inside the channel: 10 + 10 / 2 = 15, with 200 - 10
    // = 190 pixels left for the 1000 positions.
    ASSERT_TRUE(CSliderCtrlEx::PlanRanges({{0, 1000, a, b}}, 0, 1000, 10, 200, 10, 230, true, &plan));
    ASSERT_EQ(plan.bands.size(), 1u);
    EXPECT_EQ(plan.bands[0].from, 15);
    EXPECT_EQ(plan.bands[0].length, 190);
    // A margin is filled only where a colour range touches that end of the slider. This range
    // touches both, so the low side takes its start colour and the high side its end colour.
    EXPECT_TRUE(plan.lowMargin);
    EXPECT_TRUE(plan.highMargin);
    EXPECT_EQ(plan.lowColor, a);
    EXPECT_EQ(plan.highColor, b);
    EXPECT_EQ(plan.lowLength, 15);
    // The high margin is measured back from the width of 230 and starts at 214.
    EXPECT_EQ(plan.highFrom, 230 - 1 - 15);

    ASSERT_TRUE(CSliderCtrlEx::PlanRanges({{250, 300, a, b}}, 0, 1000, 10, 200, 10, 230, true, &plan));
    EXPECT_FALSE(plan.lowMargin);
    EXPECT_FALSE(plan.highMargin);
    // 250 * 190 / 1000 is 47.5 and is cut to 47. The length, 50 * 190 / 1000 = 9.5, is cut to 9 in
    // the same way.
    EXPECT_EQ(plan.bands[0].from, 15 + 47);
    EXPECT_EQ(plan.bands[0].length, 9);

    ASSERT_TRUE(CSliderCtrlEx::PlanRanges({{500, 500, a, b}}, 0, 1000, 10, 200, 10, 230, true, &plan));
    EXPECT_TRUE(plan.bands.empty());  // start = end paints nothing

    // Without extended end colours no margin is filled.
    ASSERT_TRUE(CSliderCtrlEx::PlanRanges({{0, 1000, a, b}}, 0, 1000, 10, 200, 10, 230, false, &plan));
    EXPECT_FALSE(plan.lowMargin);
    // A channel no longer than the thumb, or an empty range, would divide by zero.
    EXPECT_FALSE(CSliderCtrlEx::PlanRanges({{0, 1000, a, b}}, 0, 1000, 10, 10, 10, 230, true, &plan));
    EXPECT_FALSE(CSliderCtrlEx::PlanRanges({{5, 5, a, b}}, 5, 5, 10, 200, 10, 230, true, &plan));
    // A refused call also empties the plan, so bands from an earlier successful call cannot be
    // painted by mistake.
    EXPECT_TRUE(plan.bands.empty());
}

// The slider range of 0 to 1000 is set before any colour range, because colour ranges are checked
// against it when they are added.
class SliderTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(slider.Create(&parent, RECT{10, 10, 310, 50}, 9));
        slider.SetRange(0, 1000);
    }
    RecordingParent parent;
    CSliderCtrlEx slider;
};

TEST_F(SliderTest, BadRangesByMode) {
    slider.AddColorRange(-5, 100, RGB(1, 1, 1));
    EXPECT_TRUE(slider.GetColorRanges().empty());  // mode 0: dropped
    // Returns the mode that was set before, here the starting value 0. Mode 1 trims a bad range to
    // the slider's limits, so -5 to 1200 becomes 0 to 1000.
    EXPECT_EQ(slider.SetRangeErrorMode(1), 0);
    slider.AddColorRange(-5, 1200, RGB(1, 1, 1));
    ASSERT_EQ(slider.GetColorRanges().size(), 1u);
    EXPECT_EQ(slider.GetColorRanges()[0].start, 0);
    EXPECT_EQ(slider.GetColorRanges()[0].end, 1000);
    slider.SetRangeErrorMode(-1);
    // Mode -1 reports the bad range in a message box, which needs this answer to return. The range
    // is then dropped, so the count stays at 1.
    platform::Responder ok({platform::Answer::Id(IDOK)});
    slider.AddColorRange(10, 1001, RGB(1, 1, 1));
    ASSERT_EQ(ok.Prompts().size(), 1u);
    EXPECT_EQ(ok.Prompts()[0].text, "Bad range (10,1001) given, must be within (0,1000)");
    EXPECT_EQ(ok.Prompts()[0].title, "Bad Color Range given to SliderEx Control");
    EXPECT_EQ(slider.GetColorRanges().size(), 1u);
}

TEST_F(SliderTest, WideningTheRangeClearsTheColours) {
    slider.AddColorRange(0, 1000, RGB(1, 1, 1));
    slider.SetRange(100, 900);  // narrower: kept
    EXPECT_EQ(slider.GetColorRanges().size(), 1u);
    // 50 lies within the first range of 0 to 1000 but below the current minimum of 100, and only
    // the current range counts. That makes this a widening, and the colours are cleared.
    slider.SetRangeMin(50);
    EXPECT_TRUE(slider.GetColorRanges().empty());
}

TEST_F(SliderTest, FirstPaintCallsTheCallbackAndDumpsGoToTheLogFolder) {
    std::vector<std::array<int, 4>> calls;
    // The values 11 and 22 are handed back unchanged as the first two arguments. The call comes
    // while painting, when the position differs from the one last painted; the first paint counts
    // as a change even at position 0.
    slider.SetCallback([&](int a, int b, int pos, int down) { calls.push_back({a, b, pos, down}); }, 11, 22);
    slider.AddColorRange(0, 1000, RGB(255, 255, 0), RGB(255, 128, 0));
    slider.SetPos(0);
    slider.DumpBitmaps();
    QImage shot(slider.GetWidget()->size(), QImage::Format_RGB32);
    // render paints into the image before it returns, so the calls can be counted right away and
    // the window need not be shown.
    slider.GetWidget()->render(&shot);
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_EQ(calls[0], (std::array<int, 4>{11, 22, 0, 0}));
    slider.GetWidget()->render(&shot);
    EXPECT_EQ(calls.size(), 1u);  // same position: no call
    slider.SetPos(300);
    slider.GetWidget()->render(&shot);
    ASSERT_EQ(calls.size(), 2u);
    EXPECT_EQ(calls[1][2], 300);
    // A dump request is used up by painting and does not stay on for later paints.
    EXPECT_FALSE(slider.IsDumping());
    for (const char* name : {"ScrnStart.bmp", "ScrnColors.bmp", "ScrnFinal.bmp"})
        EXPECT_TRUE(std::filesystem::exists(files::JoinPath(files::LogFolder(), name))) << name;
    // The margins carry the end colours.
    const QColor left = shot.pixelColor(1, shot.height() / 2);
    // The pixel at x 1 lies in the low margin, which is filled because the colour range starts at
    // the slider's minimum.
    EXPECT_EQ(left, QColor(255, 255, 0));
}

}  // namespace
