// Every control of the program in one dialog, drawn on the X display and
// saved for a person to look at.
#include "controls/ActorToolTip.h"
#include "controls/BtnSt.h"
#include "controls/ColorListCtrl.h"
#include "controls/PictureBox.h"
#include "controls/ReportCtrl.h"
#include "controls/SliderCtrlEx.h"
#include "controls/SysColors.h"
#include "platform/ui.h"
#include "support/TempEnv.h"
#include "support/TestOutput.h"
#include "support/WindowExposed.h"

#include <QApplication>
#include <QImage>
#include <QLabel>
#include <QPainter>
#include <QPixmap>
#include <QTableWidget>
#include <QTest>

#include <gtest/gtest.h>

namespace {

class SheetDialog : public Dialog {
public:
    SheetDialog() : Dialog("Controls") {}
};

// Maps a widget-local point to window coordinates and uses the result directly as an image index.
// This works only for an image grabbed from that widget's whole top-level window, at one image
// pixel per logical pixel.
QColor Pixel(const QImage& image, const QWidget* w, QPoint inWidget) {
    return image.pixelColor(w->mapTo(w->window(), inWidget));
}

// Builds the controls with the dialog as parent, then shows, grabs, saves and probes it in that
// order. Each control is a local declared after the dialog, so all of them are destroyed before it
// is. The ASSERT checks end the test at once, because later steps use what they guard.
TEST(ControlsSheet, EveryControlInOneDialog) {
    testsupport::TempFolder folder;
    SheetDialog dialog;
    ASSERT_TRUE(dialog.CreateModeless());
    dialog.MoveWindow(0, 0, 760, 520);

    // Report list: teeth and their measured movement, sorted by the value.
    CReportCtrl report;
    RECT r{10, 10, 370, 200};
    ASSERT_TRUE(report.Create(&dialog, 101, &r));
    // Semicolons part the columns, which later calls address by index: 0 is the tooth, 1 the
    // movement, 2 the note.
    report.SetColumnHeader("Tooth,70;Move (mm),110,2;Note,160");
    report.SetCheckboxStyle(RC_CHKBOX_NORMAL);
    report.SetGridLines(true);
    const char* rows[][3] = {{"11", "0.35", "rotate"}, {"21", "1.20", "over limit"}, {"12", "0.8", ""},
                             {"22", "0.05", ""},       {"13", "12%", "torque"}};
    for (const auto& row : rows) report.InsertItemTexts(report.GetItemCount(), {row[0], row[1], row[2]});
    // False gives descending order, so the rows become 12%, 1.20, 0.8, 0.35, 0.05. Row numbers
    // below refer to this order: row 0 was tooth 11 before the sort and is tooth 13 after it.
    report.SortItems(1, false);
    report.SetItemTextColor(0, -1, RGB(180, 20, 20));
    report.SetItemBkColor(0, 1, RGB(255, 230, 200));
    report.SetCheck(2);
    // A marker image beside the sorted heading, and one on the over-limit row.
    QPixmap strip(32, 16);
    // The fill is the same magenta that SetImageList receives as its second argument, so the two
    // must change together. The strip holds two 16-pixel images side by side: the green circle is
    // index 0 and the red one, drawn from x 19, is index 1.
    strip.fill(QColor(255, 0, 255));
    {
        // The inner block destroys the painter, which ends painting on the pixmap before it is
        // handed to the list.
        QPainter p(&strip);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(Qt::NoPen);
        p.setBrush(QColor(30, 140, 60));
        p.drawEllipse(3, 3, 10, 10);
        p.setBrush(QColor(200, 40, 40));
        p.drawEllipse(19, 3, 10, 10);
    }
    ASSERT_TRUE(report.SetImageList(strip, RGB(255, 0, 255)));
    ASSERT_TRUE(report.SetHeaderImage(2, 0));
    report.SetItemImage(1, 2, 1);

    // Colour list with per-cell colours.
    CColorListCtrl colours(3);
    ASSERT_TRUE(colours.Create(&dialog, RECT{390, 10, 750, 200}, WS_CHILD | WS_VISIBLE));
    colours.SetColumns({"Stage", "Upper", "Lower"}, {30, 35, 35});
    for (int i = 0; i < 5; ++i) {
        const std::string n = std::to_string(i + 1);
        // The row must exist before its cells are coloured, since the colour calls address it by
        // i. For i = 4 the texts are "Stage 5", "0.5 mm" and "0.5 mm".
        colours.AddItem({"Stage " + n, "0." + n + " mm", "0." + std::to_string(9 - i) + " mm"}, i);
        // The tint deepens from (255, 255, 200) in row 0 to (255, 135, 80) in row 4. The blue part
        // would fall below zero from i = 7, so more rows need a smaller step.
        colours.SetCellBkColor(RGB(255, 255 - 30 * i, 200 - 30 * i), i, 1);
        colours.SetCellTextColor(RGB(0, 60, 120), i, 2);
    }
    colours.SetCellBorders(true);

    // Colour-range slider: the working panel's set-up.
    CSliderCtrlEx slider;
    ASSERT_TRUE(slider.Create(&dialog, RECT{10, 220, 370, 270}, 102));
    slider.SetRange(0, 1000);
    slider.SetTicFreq(100);
    // The base range covers the whole scale and is added first. The six bands that follow run
    // 100-200, 250-350 and so on up to 850-950, leaving gaps of 50 that belong to the base range
    // alone.
    slider.AddColorRange(0, 1000, RGB(255, 165, 0));
    for (int band = 0; band < 6; ++band)
        slider.AddColorRange(100 + band * 150, 200 + band * 150, RGB(255, 255, 0), RGB(255, 140, 0));
    slider.SetPos(400);

    // Owner-drawn buttons: one flat with an image, one check-box mode, one 3-D.
    QImage icon(16, 16, QImage::Format_RGB32);
    // The format carries no alpha, so the background is marked by a key colour, and SetBitmaps
    // must be given the same one.
    icon.fill(QColor(255, 0, 255));
    {
        QPainter p(&icon);
        p.setRenderHint(QPainter::Antialiasing);
        p.setBrush(QColor(40, 110, 200));
        p.setPen(Qt::NoPen);
        p.drawEllipse(2, 2, 12, 12);
    }
    const std::string iconPath = folder / "tooth.bmp";
    // QImage picks the format from the file suffix. BMP keeps the pixels exact, so the key colour
    // survives the trip through the file.
    icon.save(QString::fromStdString(iconPath));
    CBtnSt flat, check, raised;
    ASSERT_TRUE(flat.Create(&dialog, RECT{390, 220, 510, 256}, "Open case", 0, 103));
    flat.SetBitmaps(iconPath, RGB(255, 0, 255));
    flat.SetTooltipText("Opens a case folder");
    ASSERT_TRUE(check.Create(&dialog, RECT{520, 220, 630, 256}, "Lock arch", CBtnSt::BS_CHECKBOX, 104));
    check.SetCheck(1);
    ASSERT_TRUE(raised.Create(&dialog, RECT{640, 220, 750, 256}, "Report", CBtnSt::BS_DEFPUSHBUTTON, 105));
    raised.SetFlat(false);

    // Tooltip and picture box.
    CActorToolTip tip;
    ASSERT_TRUE(tip.Create(&dialog, RECT{390, 270, 520, 292}, WS_CHILD | WS_VISIBLE));
    tip.SetTipText(15);
    QImage picture(160, 100, QImage::Format_RGB32);
    // The pixel check on the picture box at the end expects exactly this background colour.
    picture.fill(QColor(39, 64, 69));
    {
        QPainter p(&picture);
        p.setRenderHint(QPainter::Antialiasing);
        p.setBrush(QColor(240, 236, 220));
        p.setPen(QColor(120, 110, 90));
        // The shapes start at x 12, 40, 68, 96 and 124, and the last ends at 148 of 160. The top
        // left corner stays plain background for the pixel check.
        for (int i = 0; i < 5; ++i) p.drawRoundedRect(12 + i * 28, 30, 24, 40, 8, 8);
    }
    const std::string picturePath = folder / "arch.bmp";
    picture.save(QString::fromStdString(picturePath));
    CPictureBox box;
    // The rectangle is 160 by 100, the size of the picture.
    ASSERT_TRUE(box.Create(RECT{10, 290, 170, 390}, &dialog, 106));
    ASSERT_TRUE(box.ShowBitmapFile(picturePath));

    dialog.ShowWindow(SW_SHOW);
    QWidget* top = dialog.GetWidget();
    ASSERT_TRUE(testsupport::WaitUntilExposed(top));
    // Keeps the event loop running a little longer, so that pending paint and layout events are
    // handled before the grab.
    QTest::qWait(100);
    const QImage shot = top->grab().toImage();
    // Saved before the colour checks, so the picture is there to look at even when one of them
    // fails.
    ASSERT_TRUE(shot.save(QString::fromStdString(testsupport::TestOutputFile("controls-sheet.png").string())));

    // What a person should see: the sorted first row's tinted value cell,
    // the orange margin of the slider, the tooltip's black background, and
    // the picture.
    QTableWidget* table = report.Table();
    // visualRect answers in viewport coordinates, which leave out the headers, so the pixel below
    // is mapped from the viewport and not from the table. The small offset steps off the cell's
    // edge.
    const QRect cell = table->visualRect(table->model()->index(0, 1));
    EXPECT_EQ(report.GetItemText(0, 1), "12%");
    EXPECT_EQ(report.GetHeaderImage(2), 0);
    EXPECT_EQ(Pixel(shot, table->viewport(), cell.topLeft() + QPoint(3, 2)), QColor(255, 230, 200));
    // The slider is 50 high, so y 25 is its middle. The expected colour is that of the base range,
    // as no band starts below 100.
    EXPECT_EQ(Pixel(shot, slider.GetWidget(), QPoint(1, 25)), QColor(255, 165, 0));
    EXPECT_EQ(Pixel(shot, tip.GetWidget(), QPoint(1, 1)), QColor(0, 0, 0));
    EXPECT_EQ(Pixel(shot, box.GetWidget(), QPoint(2, 2)), QColor(39, 64, 69));
}

}  // namespace
