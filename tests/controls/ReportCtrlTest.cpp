/*
 * Exercises a report-style list through its public calls, through hand-built key messages and
 * through real Qt mouse and key events, then checks texts, per-row records and the messages its
 * parent received. Most tests share a fixture with a three-column list: Fill writes sample texts
 * into column 1 and Column reads a column back, so a reordering shows as a changed vector.
 * Notifications gather in the recording parent and stay there after Take, so expected counts add
 * up over a test. The comparison rules are tested on their own first, because the sorting tests
 * rest on them.
 */
#include "controls/ReportCtrl.h"

#include "ControlsFixture.h"
#include "controls/SysColors.h"

#include <QApplication>
#include <QDateTime>
#include <QLineEdit>
#include <QLocale>
#include <QTableWidget>
#include <QTest>

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using Texts = std::vector<std::string>;

// The parent is declared before the list, so it is built first and destroyed last, and the list
// has a living parent for its whole life.
class ReportCtrlTest : public ::testing::Test {
protected:
    // A failed ASSERT here keeps the test body from running, so the tests can rely on a created
    // list with columns. The columns must come before the first row, since InsertItem returns -1
    // without them.
    void SetUp() override {
        ASSERT_TRUE(list.Create(&parent, 100));
        ASSERT_TRUE(list.SetColumnHeader("Name,120;Value,90,2;Note,80,1"));
    }
    // Appends one row per text and leaves existing rows alone. Column 0 gets "row" plus the row
    // count before the insertion, so three texts on an empty list give row0, row1 and row2, and a
    // second call would carry on with row3.
    void Fill(const Texts& column1) {
        for (const std::string& t : column1) {
            const int row = list.InsertItem(list.GetItemCount(), "row" + std::to_string(list.GetItemCount()));
            list.SetItemText(row, 1, t);
        }
    }
    Texts Column(int column) const {
        Texts out;
        for (int row = 0; row < list.GetItemCount(); ++row) out.push_back(list.GetItemText(row, column));
        return out;
    }
    // Hands the list a key message directly, without the event queue, so the effect can be checked
    // on the next line. True means the list used the key up; false means the key is left for
    // normal handling.
    bool KeyDown(UINT vk) {
        MSG msg;
        msg.hwnd = list.GetSafeHwnd();
        msg.message = WM_KEYDOWN;
        msg.wParam = vk;
        return list.PreTranslateMessage(&msg);
    }

    RecordingParent parent;
    CReportCtrl list;
};

TEST(ReportCtrlCreate, StyleWordsKeepTheReportBits) {
    RecordingParent parent;
    CReportCtrl list;
    EXPECT_FALSE(list.Create(nullptr, 1));  // a list needs its parent
    ASSERT_TRUE(list.Create(&parent, 1, nullptr, WS_BORDER | LVS_NOSCROLL | LVS_EDITLABELS | 0x0002));
    // The mask 0x2202 is the sum of LVS_NOSCROLL (0x2000), LVS_EDITLABELS (0x0200) and 0x0002, all
    // of which Create was asked for and must drop, while WS_BORDER gets through.
    EXPECT_EQ(list.GetStyle() & 0x2202u, 0u);
    EXPECT_EQ(list.GetStyle() & 0x50300001u, 0x50300001u);
    EXPECT_EQ(list.GetStyle() & WS_BORDER, WS_BORDER);
    EXPECT_EQ(list.GetExtendedStyle(), 0x22u);
    // The first argument lists bits to remove, the second bits to add. Of this request only the
    // removal of the border takes effect: the bits in 0x50300001 cannot be removed and label
    // editing cannot be added.
    list.ModifyStyle(0x50300001u | WS_BORDER, LVS_EDITLABELS);
    EXPECT_EQ(list.GetStyle() & 0x50300001u, 0x50300001u);
    EXPECT_EQ(list.GetStyle() & (LVS_EDITLABELS | WS_BORDER), 0u);
    list.SetExtendedStyle(0);
    EXPECT_EQ(list.GetExtendedStyle(), 0x22u);
    list.SetGridLines(true);
    list.SetCheckboxStyle(RC_CHKBOX_NORMAL);
    // The bits 0x22 survive even SetExtendedStyle(0). Grid lines add 0x01 and check boxes 0x04,
    // which makes 0x27; taking the check boxes away again leaves 0x23.
    EXPECT_EQ(list.GetExtendedStyle(), 0x27u);
    list.SetCheckboxStyle(RC_CHKBOX_NONE);
    EXPECT_EQ(list.GetExtendedStyle(), 0x23u);
    // Without a rectangle the list covers the parent's client area.
    RECT pr, lr;
    parent.GetClientRect(&pr);
    list.GetClientRect(&lr);
    EXPECT_EQ(lr.right, pr.right);
    EXPECT_EQ(lr.bottom, pr.bottom);
    // A row needs columns for its record.
    EXPECT_EQ(list.InsertItem(0, "x"), -1);
}

// A rule applies only if both texts fit it: first hexadecimal, then decimal numbers with an
// optional percent sign, and plain text at the end. "2e1" alone would be a hexadecimal value, but
// "19.9" is not, so the pair is compared as 20 against 19.9.
TEST(ReportCtrlCompare, ValueRules) {
    // The expected value is the sign of a compared with b. "10" beats "9" because it means 16, and
    // "A" is less than "10" because 10 < 16. "12%%" fits no number rule, so its '1' sorts before
    // '9' as text.
    struct Case {
        const char *a, *b;
        int expected;
    } cases[] = {
        {"10", "9", 1},       {"9", "A", -1},      {"A", "10", -1},    // hexadecimal
        {"-1", "7FFFFFFF", 1}, {"-1", "FFFFFFFF", 0}, {"0x10", "F", 1},  // 32-bit strtoul
        {"9.5", "12%", -1},   {"1.5", "1.50", 0},  {"2e1", "19.9", 1},   // numbers
        {"abc", "abd", -1},   {"G", "g", -1},      {"", "", 0},         // text, case-sensitive
        {"12%%", "9", -1},    {"1 2", "9", -1},                         // not numbers: text
    };
    for (const Case& c : cases) EXPECT_EQ(CReportCtrl::CompareTexts(c.a, c.b), c.expected) << c.a << " vs " << c.b;
    std::uint32_t v = 0;
    // The minus sign negates within 32 bits, which turns -1 into the largest value instead of the
    // smallest.
    EXPECT_TRUE(CReportCtrl::ParseHex("-1", &v));
    EXPECT_EQ(v, 0xFFFFFFFFu);
    // Nine digits need more than 32 bits. The result is held at the maximum; cutting off the top
    // digit would have given 0x23456789.
    EXPECT_TRUE(CReportCtrl::ParseHex("123456789", &v));  // overflows 32 bits
    EXPECT_EQ(v, 0xFFFFFFFFu);
    // A second sign, a prefix without digits and an empty text are all refused, so such texts are
    // left to the later comparison rules.
    EXPECT_FALSE(CReportCtrl::ParseHex("--1", &v));
    EXPECT_FALSE(CReportCtrl::ParseHex("0x", &v));
    EXPECT_FALSE(CReportCtrl::ParseHex("", &v));
}

// The texts are made with the system locale, so the test does not depend on one date format. The
// dates are picked so that text order can mislead: written as 12/31/23 and 1/2/24, the older one
// would sort last, because '2' comes after '/'.
TEST(ReportCtrlCompare, DatesOfTheUserLocale) {
    const QLocale locale = QLocale::system();
    const std::string older = locale.toString(QDate(2023, 12, 31), QLocale::ShortFormat).toStdString();
    const std::string newer = locale.toString(QDate(2024, 1, 2), QLocale::ShortFormat).toStdString();
    EXPECT_EQ(CReportCtrl::CompareTexts(older, newer), -1) << older << " / " << newer;
    EXPECT_EQ(CReportCtrl::CompareTexts(newer, older), 1);
}

// Rows equal to the separator keep their place, and each block between them is sorted by itself:
// a, c, ---, b, a in descending order becomes c, a, ---, b, a. "-1" ends up last in its case
// because it counts as FFFFFFFF.
TEST_F(ReportCtrlTest, SortingTables) {
    struct Case {
        Texts rows;
        const char* separator;
        bool ascending;
        Texts sorted;
    } cases[] = {
        {{"10", "9", "A"}, nullptr, true, {"9", "A", "10"}},
        {{"12%", "9.5", "1.5"}, nullptr, true, {"1.5", "9.5", "12%"}},
        {{"-1", "5", "3"}, nullptr, true, {"3", "5", "-1"}},
        {{"a", "c", "---", "b", "a"}, "---", true, {"a", "c", "---", "a", "b"}},
        {{"a", "c", "---", "b", "a"}, "---", false, {"c", "a", "---", "b", "a"}},
        {{"x", "B", "a", "C"}, nullptr, false, {"x", "C", "B", "a"}},  // hexadecimal among themselves
    };
    for (const Case& c : cases) {
        // Fill only appends, so the rows of the case before must go first.
        list.DeleteAllItems();
        list.SetSortSeparator(c.separator);
        Fill(c.rows);
        // Sorting has to follow the filling: a text change resets the sort state, and
        // GetSortedColumn would then return -1.
        list.SortItems(1, c.ascending);
        EXPECT_EQ(Column(1), c.sorted);
        EXPECT_EQ(list.GetSortedColumn(), 1);
        EXPECT_EQ(list.IsSortAscending(), c.ascending);
    }
}

TEST_F(ReportCtrlTest, RecordsColoursAndStatesFollowTheirRows) {
    Fill({"30", "10", "20"});
    // The rows 30, 10, 20 carry the data 100, 101, 102. Once sorted they read 10, 20, 30 with 101,
    // 102, 100, so the colour set on row 0 must turn up on row 2 and the selection of row 1 on row
    // 0.
    for (int row = 0; row < 3; ++row) list.SetItemData(row, 100u + static_cast<unsigned>(row));
    list.SetItemBkColor(0, 2, RGB(1, 2, 3));
    list.SetItemStates(1, RC_ITEM_SELECTED);
    list.SortItems(1);
    EXPECT_EQ(Column(1), (Texts{"10", "20", "30"}));
    EXPECT_EQ(list.GetItemData(0), 101u);
    EXPECT_EQ(list.GetItemData(2), 100u);
    EXPECT_EQ(list.GetItemBkColor(2, 2), RGB(1, 2, 3));
    EXPECT_TRUE(list.ExamItemStates(0, RC_ITEM_SELECTED));
    EXPECT_FALSE(list.ExamItemStates(1, RC_ITEM_SELECTED));
    // A text change clears the sort state.
    list.SetItemText(0, 0, "renamed");
    // The list was sorted by column 1 but the new text went into column 0, so a change outside the
    // sorted column resets the state too.
    EXPECT_EQ(list.GetSortedColumn(), -1);
    EXPECT_TRUE(list.IsSortAscending());
}

// The first sort runs on an empty list and the second on a single row. Neither has anything to
// reorder, yet each must send its message.
TEST_F(ReportCtrlTest, SortNotifiesEvenForShortLists) {
    list.SortItems(0);
    Fill({"only"});
    list.SortItems(1, false);
    const auto sorted = parent.Take(WM_REPORT_SORTED);
    ASSERT_EQ(sorted.size(), 2u);
    // The message carries the column, then the direction, which is 0 for the descending sort
    // requested above.
    EXPECT_EQ(std::get<1>(sorted[1]), 1u);
    EXPECT_EQ(std::get<2>(sorted[1]), 0);
    // Not sortable, or a column that does not exist: nothing happens.
    list.SortItems(5);
    list.SetSortable(false);
    EXPECT_FALSE(list.IsSortable());
    list.SortItems(0);
    // These are the same two messages as before; neither the missing column 5 nor the sort while
    // sorting is off has added a third.
    EXPECT_EQ(parent.Take(WM_REPORT_SORTED).size(), 2u);
    EXPECT_EQ(list.GetSortedColumn(), -1);
}

// An index outside the list widens the call to that whole dimension, so -1 for both reaches every
// cell. Later calls overwrite earlier ones.
TEST_F(ReportCtrlTest, ColoursByRowColumnOrAll) {
    Fill({"a", "b", "c"});
    const COLORREF red = RGB(255, 0, 0), green = RGB(0, 255, 0), blue = RGB(0, 0, 255);
    list.SetItemTextColor(-1, -1, red);
    for (int row = 0; row < 3; ++row)
        for (int c = 0; c < 3; ++c) EXPECT_EQ(list.GetItemTextColor(row, c), red);
    list.SetItemTextColor(1, 9, green);  // invalid column: the whole row
    // Row 1 and column 2 meet in cell (1,2). The column is coloured after the row, so that cell
    // ends up blue while the rest of row 1 stays green.
    list.SetItemTextColor(-1, 2, blue);  // invalid row: the whole column
    EXPECT_EQ(list.GetItemTextColor(1, 0), green);
    EXPECT_EQ(list.GetItemTextColor(1, 2), blue);
    EXPECT_EQ(list.GetItemTextColor(0, 0), red);
    // CLR_NONE stores no colour of its own; the cell goes back to the system colour for window
    // text, or for the window background below.
    list.SetItemTextColor(-1, -1, CLR_NONE);
    EXPECT_EQ(list.GetItemTextColor(2, 1), GetSysColor(COLOR_WINDOWTEXT));
    list.SetItemBkColor(0, 0, CLR_NONE);
    EXPECT_EQ(list.GetItemBkColor(0, 0), GetSysColor(COLOR_WINDOW));
    // New columns get default colours in every row.
    list.InsertColumn(1, "Extra");
    // The old columns 1 and 2 are now 2 and 3. Cell (0,1) is therefore new, and (1,3) is the one
    // that was blue before the reset.
    EXPECT_EQ(list.GetItemTextColor(0, 1), GetSysColor(COLOR_WINDOWTEXT));
    EXPECT_EQ(list.GetItemTextColor(1, 3), GetSysColor(COLOR_WINDOWTEXT));
}

TEST_F(ReportCtrlTest, MovesAreClampedAndKeepRecords) {
    Fill({"a", "b", "c", "d"});
    list.SetItemData(2, 42);
    // The target is clamped, so -5 becomes row 0 and, further down, 1000000 becomes the last row,
    // 3. The value 42 travels with "c" both times.
    EXPECT_TRUE(list.MoveItem(2, -5));
    EXPECT_EQ(Column(1), (Texts{"c", "a", "b", "d"}));
    EXPECT_EQ(list.GetItemData(0), 42u);
    EXPECT_TRUE(list.MoveItem(0, 1000000));
    EXPECT_EQ(Column(1), (Texts{"a", "b", "d", "c"}));
    EXPECT_EQ(list.GetItemData(3), 42u);
    // Moves "c" from row 3 up by two places to row 1; the rows it passes each slide down by one.
    list.MoveUp(3, 2);
    EXPECT_EQ(Column(1), (Texts{"a", "c", "b", "d"}));
    list.SwapItems(0, 3);
    EXPECT_EQ(Column(1), (Texts{"d", "c", "b", "a"}));
    // Only the target is clamped. A source row that does not exist makes the move fail.
    EXPECT_FALSE(list.MoveItem(9, 0));
}

TEST_F(ReportCtrlTest, NumbersAndDates) {
    Fill({"", "", ""});
    // Precision -1 shows just the digits needed, so 3.0 becomes "3" while the zero of "10" stays.
    // A precision of 0 or more fixes the number of decimals, as in "2.50".
    struct Case {
        double value;
        int precision;
        const char* shown;
    } cases[] = {{2.5, -1, "2.5"}, {3.0, -1, "3"}, {10.0, -1, "10"}, {0.0, -1, "0"}, {2.5, 2, "2.50"}, {-1.25, 0, "-1"}};
    for (const Case& c : cases) {
        list.SetItemNumber(0, 1, c.value, c.precision);
        EXPECT_EQ(list.GetItemText(0, 1), c.shown) << c.value;
    }
    list.SetItemNumber(1, 1, -7);
    EXPECT_EQ(list.GetItemText(1, 1), "-7");
    // This value is above the signed 32-bit maximum of 2147483647, so it comes out right only if
    // it is handled as unsigned.
    list.SetItemNumber(1, 2, 4000000000u);
    EXPECT_EQ(list.GetItemText(1, 2), "4000000000");
    // A char argument is shown as the character itself, not as its code 81.
    list.SetItemNumber(2, 1, 'Q');
    EXPECT_EQ(list.GetItemText(2, 1), "Q");
    // An invalid date leaves an empty text instead of an error text.
    list.SetItemDate(2, 2, QDateTime());
    EXPECT_EQ(list.GetItemText(2, 2), "");
    // With VAR_DATEVALUEONLY the time 7:08 is left out and only the short date of the locale
    // remains.
    list.SetItemDate(2, 2, QDateTime(QDate(2024, 5, 6), QTime(7, 8)), VAR_DATEVALUEONLY);
    EXPECT_EQ(list.GetItemText(2, 2), QLocale::system().toString(QDate(2024, 5, 6), QLocale::ShortFormat).toStdString());
}

TEST_F(ReportCtrlTest, EditingKeys) {
    Fill({"a", "b"});
    EXPECT_FALSE(list.StartEdit(0, 1));  // not editable yet
    list.SetEditable(true);
    // The edit starts in column 2, the last one, so that the Tab below has to wrap. It stays in
    // row 0 and does not go on to the next row.
    ASSERT_TRUE(list.StartEdit(0, 2));
    ASSERT_TRUE(list.IsEditing());
    EXPECT_TRUE(KeyDown(VK_TAB));  // last column wraps to column 0
    EXPECT_EQ(list.GetEditRow(), 0);
    EXPECT_EQ(list.GetEditColumn(), 0);
    EXPECT_FALSE(KeyDown(VK_UP));  // first row: goes on to the list
    EXPECT_TRUE(list.IsEditing());
    EXPECT_EQ(list.GetEditRow(), 0);
    EXPECT_TRUE(KeyDown(VK_DOWN));
    EXPECT_EQ(list.GetEditRow(), 1);
    EXPECT_FALSE(KeyDown(VK_DOWN));  // last row
    EXPECT_TRUE(parent.Take(WM_REPORT_EDITCOMMITTED).empty());  // nothing changed so far

    list.GetEditControl()->setText("edited");
    // Escape throws the typed text away, so the cell still holds the "row1" that Fill gave it.
    EXPECT_TRUE(KeyDown(VK_ESCAPE));
    EXPECT_FALSE(list.IsEditing());
    EXPECT_EQ(list.GetItemText(1, 0), "row1");

    list.StartEdit(1, 1);
    list.GetEditControl()->setText("B2");
    EXPECT_TRUE(KeyDown(VK_RETURN));
    EXPECT_EQ(list.GetItemText(1, 1), "B2");
    const auto committed = parent.Take(WM_REPORT_EDITCOMMITTED);
    // Only the edit ended by Return with a changed text is reported. The message names the cell,
    // where row and column are both 1.
    ASSERT_EQ(committed.size(), 1u);
    EXPECT_EQ(std::get<1>(committed[0]), 1u);
    EXPECT_EQ(std::get<2>(committed[0]), 1);
    EXPECT_TRUE(KeyDown(VK_SPACE));  // never toggles a check box
}

TEST_F(ReportCtrlTest, RealKeysReachTheEditor) {
    Fill({"a", "b"});
    list.SetEditable(true);
    list.StartEdit(0, 1);
    QLineEdit* editor = list.GetEditControl();
    ASSERT_NE(editor, nullptr);
    editor->setText("typed");
    // The key goes to the editor widget as a Qt event, which tests the way from the widget to the
    // list that KeyDown bypasses. Tab stores the text and moves on to column 2.
    QTest::keyClick(editor, Qt::Key_Tab);
    EXPECT_EQ(list.GetEditColumn(), 2);
    EXPECT_EQ(list.GetItemText(0, 1), "typed");
    EXPECT_EQ(parent.Take(WM_REPORT_EDITCOMMITTED).size(), 1u);
    // The editor is asked for again because the move to another cell may have replaced the widget
    // behind the old pointer.
    QTest::keyClick(list.GetEditControl(), Qt::Key_Escape);
    EXPECT_FALSE(list.IsEditing());
}

TEST_F(ReportCtrlTest, CheckStylesAndStates) {
    Fill({"a", "b", "c", "d"});
    list.SetCheckboxStyle(RC_CHKBOX_SINGLE);
    list.SetCheck(2);
    list.SetCheck(0);  // later checked rows are unchecked
    EXPECT_TRUE(list.GetCheck(0));
    EXPECT_FALSE(list.GetCheck(2));
    EXPECT_EQ(list.GetItemCount(RC_ITEM_CHECKED), 1);
    EXPECT_EQ(list.GetItemStates(0) & (RC_ITEM_CHECKED | RC_ITEM_UNCHECKED), RC_ITEM_CHECKED);
    // An empty state mask matches no row, while RC_ITEM_ALL matches even a row that is neither
    // checked nor selected.
    EXPECT_FALSE(list.ExamItemStates(0, 0));
    EXPECT_TRUE(list.ExamItemStates(1, RC_ITEM_ALL));
    list.SetItemStates(3, RC_ITEM_SELECTED | RC_ITEM_FOCUSED);
    EXPECT_EQ(list.GetFirstItem(RC_ITEM_SELECTED), 3);
    // Searches exclude the row they are given. Anything below 0 starts at the top; starting from 2
    // leaves only row 3, which is selected, hence -1. GetLastItem mirrors this: 99 starts at the
    // end, and 0 leaves nothing although row 0 is checked.
    EXPECT_EQ(list.GetFirstItem(RC_ITEM_UNSELECTED, -7), 0);
    EXPECT_EQ(list.GetFirstItem(RC_ITEM_UNSELECTED, 2), -1);
    EXPECT_EQ(list.GetLastItem(RC_ITEM_UNSELECTED), 2);
    EXPECT_EQ(list.GetLastItem(RC_ITEM_UNSELECTED, 99), 2);
    EXPECT_EQ(list.GetLastItem(RC_ITEM_CHECKED, 0), -1);
    // Only row 0 was checked, so afterwards rows 1 to 3 are. Inverting is not held to the
    // single-check rule, and the one unchecked row left to delete is "a".
    list.InvertItems(1);
    EXPECT_EQ(list.GetItemCount(RC_ITEM_CHECKED), 3);
    EXPECT_EQ(list.DeleteAllItems(RC_ITEM_UNCHECKED), 1);
    EXPECT_EQ(Column(1), (Texts{"b", "c", "d"}));
}

TEST_F(ReportCtrlTest, ClicksOnCheckBoxesFollowTheStyle) {
    Fill({"a", "b", "c"});
    QTableWidget* table = list.Table();
    table->resize(400, 200);
    // Clicks 8 pixels inside the left edge of column 0, at half the row height, where the check
    // box is drawn. visualRect gives viewport coordinates, so the click must go to the viewport
    // and not to the table.
    auto clickCheckBox = [&](int row) {
        const QRect cell = table->visualRect(table->model()->index(row, 0));
        QTest::mouseClick(table->viewport(), Qt::LeftButton, Qt::NoModifier, QPoint(cell.left() + 8, cell.center().y()));
    };
    list.SetCheckboxStyle(RC_CHKBOX_SINGLE);
    list.SetCheck(0);
    clickCheckBox(2);
    EXPECT_FALSE(list.GetCheck(0));
    EXPECT_TRUE(list.GetCheck(2));
    EXPECT_TRUE(list.ExamItemStates(2, RC_ITEM_SELECTED | RC_ITEM_FOCUSED));
    auto notes = parent.Take(WM_REPORT_CHECKCHANGED);
    // Only the click is reported. Neither SetCheck(0) from code nor the automatic unchecking of
    // row 0 sends a message.
    ASSERT_EQ(notes.size(), 1u);
    EXPECT_EQ(std::get<1>(notes[0]), 2u);
    EXPECT_EQ(std::get<2>(notes[0]), static_cast<LPARAM>(WM_LBUTTONDOWN));

    list.SetCheckboxStyle(RC_CHKBOX_DISABLED);
    clickCheckBox(1);
    EXPECT_FALSE(list.GetCheck(1));  // the mouse cannot change a check
    EXPECT_EQ(parent.Take(WM_REPORT_CHECKCHANGED).size(), 1u);
    list.SetCheck(1);  // code still can
    EXPECT_TRUE(list.GetCheck(1));
}

// A click opens the editor only if its row already has the focus, so the same click is sent twice
// and must act differently each time. The edit opens in the cell under the pointer.
TEST_F(ReportCtrlTest, ClickOnTheFocusedRowStartsAnEdit) {
    Fill({"a", "b"});
    list.SetEditable(true);
    QTableWidget* table = list.Table();
    table->resize(400, 200);
    const QRect cell = table->visualRect(table->model()->index(1, 1));
    QTest::mouseClick(table->viewport(), Qt::LeftButton, Qt::NoModifier, cell.center());
    EXPECT_FALSE(list.IsEditing());  // first click selects
    QTest::mouseClick(table->viewport(), Qt::LeftButton, Qt::NoModifier, cell.center());
    EXPECT_TRUE(list.IsEditing());
    EXPECT_EQ(list.GetEditRow(), 1);
    EXPECT_EQ(list.GetEditColumn(), 1);
}

TEST_F(ReportCtrlTest, HeaderString) {
    EXPECT_EQ(list.GetColumnCount(), 3);
    EXPECT_EQ(list.Table()->columnWidth(0), 120);
    EXPECT_EQ(list.GetHeaderText(1), "Value");
    // Pieces are split at semicolons and empty ones are skipped, which leaves A, B and C. A has no
    // width and gets 100; for B the empty part between the commas is skipped, so 40 becomes its
    // width.
    EXPECT_TRUE(list.SetColumnHeader(";A;;B,,40;C,60,1;"));
    EXPECT_EQ(list.GetColumnCount(), 3);
    EXPECT_EQ(list.Table()->columnWidth(0), 100);
    EXPECT_EQ(list.Table()->columnWidth(1), 40);  // the empty piece is dropped
    // A string without any column is refused, but the old columns are gone all the same. Reading
    // the header of a missing column gives an empty text or -1.
    EXPECT_FALSE(list.SetColumnHeader(";;"));
    EXPECT_EQ(list.GetColumnCount(), 0);
    EXPECT_EQ(list.GetHeaderText(0), "");
    EXPECT_EQ(list.GetHeaderImage(0), -1);
}

}  // namespace
