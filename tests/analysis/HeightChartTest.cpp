// The height comparison: two height files as two chart lines of changes per
// tooth row, drawn by the program's own line chart, and the chart window's
// choices of the two files.
#include "analysis/CDlgHeightCmpCurve.h"
#include "analysis/HeightComparison.h"
#include "platform/LineChart.h"
#include "platform/fs.h"
#include "platform/ui.h"
#include "support/QImageBaseline.h"
#include "support/TempEnv.h"

#include <gtest/gtest.h>

#include <QApplication>

#include <optional>
#include <string>

namespace {

// Heading, then tooth id, model height, measured height and difference.
const char* const kFirst =
    "牙齿ID 模型高度 实测高度 高度差\n"
    " 1 5.000000 5.100000 0.100000\n 2 6.000000 6.050000 0.050000\n"
    " 3 7.000000 6.900000 -0.100000\n 4 6.500000 6.600000 0.100000\n"
    " 5 5.500000 5.500000 0.000000\n 6 6.200000 6.400000 0.200000\n";
const char* const kSecond =
    "牙齿ID 模型高度 实测高度 高度差\n"
    " 1 5.200000 5.250000 0.050000\n 2 6.300000 6.450000 0.150000\n"
    " 3 7.100000 6.700000 -0.400000\n 4 6.100000 6.000000 -0.100000\n"
    " 5 5.500000 6.900000 1.400000\n 6 6.700000 6.800000 0.100000\n";

class HeightChart : public testing::Test {
protected:
    void SetUp() override {
        platform::EnsureApplication();
        ASSERT_TRUE(files::ReplaceFile(first, kFirst));
        ASSERT_TRUE(files::ReplaceFile(second, kSecond));
        chart.SetSeriesCount(2);
        chart.SetRowCount(6);
        chart.SetTitle(QString::fromUtf8(CDlgHeightCmpCurve::kTitle));
        chart.SetXAxisTitle(QStringLiteral("牙齿号"));
        chart.SetYAxisTitle(QStringLiteral("高度差"));
        chart.SetValueScale(-1.0, 1.0, 10, 1);
    }
    // Answers each file choice with `next`, every other prompt with OK.
    platform::Responder AnswerFileChoicesWithNext() {
        return platform::Responder([this](const platform::Prompt& p) -> std::optional<platform::Answer> {
            if (p.kind == platform::PromptKind::OpenFile) return platform::Answer::Path(next);
            return platform::Answer::Id(IDOK);
        });
    }
    std::string next;
    testsupport::IsolatedUserFolders user;
    const std::string first = user / "stage1.txt", second = user / "stage2.txt";
    LineChart chart;
};

TEST_F(HeightChart, TwoFilesGiveTheChangesOfBothColumnsPerTooth) {
    ASSERT_TRUE(LoadHeightComparison(first, second, 6, chart));
    const double model[6] = {0.2, 0.3, 0.1, -0.4, 0.0, 0.5};
    const double measured[6] = {0.15, 0.4, -0.2, -0.6, 1.4, 0.4};
    for (int row = 1; row <= 6; ++row) {
        EXPECT_EQ(chart.GetRowLabel(row), QString::number(row));
        ASSERT_TRUE(chart.GetValue(row, 1)) << row;
        EXPECT_NEAR(*chart.GetValue(row, 1), model[row - 1], 1e-5) << row;
        EXPECT_NEAR(*chart.GetValue(row, 2), measured[row - 1], 1e-5) << row;
    }
    const QImage picture = chart.Render(640, 400);
    EXPECT_TRUE(testsupport::QImageMatchesBaseline(picture, "height-chart"));
    // The 1.4 of tooth 5 leaves the scale: its line stops at the frame, so
    // nothing is drawn above the plot's top edge but the title.
    int blueAbove = 0;
    for (int y = 0; y < 30; ++y)
        for (int x = 0; x < picture.width(); ++x)
            if (picture.pixelColor(x, y) == LineChart::SeriesColour(2)) ++blueAbove;
    EXPECT_EQ(blueAbove, 0);
}

TEST_F(HeightChart, NothingIsPlottedWithoutBothFilesOrRows) {
    EXPECT_FALSE(LoadHeightComparison(first, user / "none.txt", 6, chart));
    EXPECT_EQ(chart.CountValues(), 0);
    EXPECT_FALSE(LoadHeightComparison(user / "none.txt", second, 6, chart));
    EXPECT_EQ(chart.CountValues(), 0);
    EXPECT_TRUE(LoadHeightComparison(first, second, 0, chart));
    EXPECT_EQ(chart.CountValues(), 0);
    // A row short of tokens or not a number ends the load there.
    const std::string shortFile = user / "short.txt";
    ASSERT_TRUE(files::ReplaceFile(shortFile, "a b c d\n1 5.0 5.1 0.1\n2 6.0 x 0.2\n3 7.0 7.0 0.0\n"));
    EXPECT_TRUE(LoadHeightComparison(first, shortFile, 6, chart));
    EXPECT_EQ(chart.CountValues(), 2);
}

// Made under a window without an opener: it shows, and two files plot no row.
TEST_F(HeightChart, WithoutAnOpenerTwoFilesPlotNothing) {
    Window parent;
    ASSERT_TRUE(parent.Create(nullptr, RECT{0, 0, 200, 100}, WS_OVERLAPPEDWINDOW));
    CDlgHeightCmpCurve dialog(&parent);
    ASSERT_TRUE(dialog.CreateModeless(&parent));
    platform::Responder chooser = AnswerFileChoicesWithNext();
    next = first;
    dialog.OnChooseFile1();
    next = second;
    dialog.OnChooseFile2();
    EXPECT_EQ(dialog.GetChart().CountValues(), 0);
}

TEST_F(HeightChart, TheWindowPlotsOnlyAfterTheSecondChoiceAndReadsBothFilesAgain) {
    CDlgHeightCmpCurve dialog(6, nullptr);
    ASSERT_TRUE(dialog.CreateModeless(nullptr));
    platform::Responder chooser = AnswerFileChoicesWithNext();
    next = first;
    dialog.OnChooseFile1();
    EXPECT_EQ(dialog.GetChart().CountValues(), 0) << "the first file alone plots nothing";
    next = second;
    dialog.OnChooseFile2();
    EXPECT_EQ(dialog.GetChart().CountValues(), 12);
    const double before = *dialog.GetChart().GetValue(3, 2);
    // The second file again: the same chart, read from both files' starts.
    dialog.OnChooseFile2();
    EXPECT_EQ(dialog.GetChart().CountValues(), 12);
    EXPECT_EQ(*dialog.GetChart().GetValue(3, 2), before);
    // A file that cannot be read is said; the chart stays.
    next = user / "none.txt";
    dialog.OnChooseFile2();
    EXPECT_EQ(chooser.Prompts().back().text, CDlgHeightCmpCurve::kFileOpenText);
    EXPECT_EQ(dialog.GetChart().CountValues(), 12);
}

}  // namespace
