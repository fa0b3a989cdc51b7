// The naming setting with its registry value, the attachment-library
// builder's lists and order file, and the pin entry's copy button.
#include "analysis/CDlgAddStlAndPic.h"
#include "analysis/CDlgInputPin.h"
#include "analysis/CDlgSetPara.h"
#include "core/Registry.h"
#include "platform/fs.h"
#include "scene/MoveInfoAssembly.h"
#include "support/TempEnv.h"

#include <gtest/gtest.h>

#include <QDialog>
#include <QLineEdit>
#include <QRadioButton>

#include <filesystem>
#include <string>
#include <vector>

namespace {

using Names = std::vector<std::string>;

// Reads the five strings the naming dialog stores. An empty vector means the key could not be
// opened or the value could not be read; a stored choice comes back as five entries even when some
// of them are empty. The tests rely on that difference to tell "nothing stored" from "stored".
std::vector<std::string> StoredStates() {
    CRegistry registry(HKEY_CURRENT_USER);
    std::vector<std::string> states(5);
    if (!registry.Open(HKEY_CURRENT_USER, CDlgSetPara::kKey) || !registry.ReadStringArray(CDlgSetPara::kValue, states))
        return {};
    return states;
}

// Runs the naming dialog with the read-out, answering it with OK or Cancel
// after an optional click on one of the radio buttons.
int RunNaming(MoveInfoAssembly& readout, int answer, int click = 0, bool* internationalShown = nullptr) {
    // Radio buttons are found by object name, which is the control id in decimal. A prompt that is
    // not a dialog is declined with nullopt. The responder has to be alive while RunModal runs,
    // since it supplies the answer that ends the dialog.
    platform::Responder respond([&](const platform::Prompt& prompt) -> std::optional<platform::Answer> {
        if (prompt.kind != platform::PromptKind::Dialog || !prompt.dialog) return std::nullopt;
        QWidget* d = prompt.dialog->GetWidget();
        // Read before the click below, so the caller learns what the dialog opened with and not
        // what the test chose.
        if (internationalShown)
            *internationalShown = d->findChild<QRadioButton*>(QString::number(CDlgSetPara::kInternational))->isChecked();
        if (click) d->findChild<QRadioButton*>(QString::number(click))->click();
        return platform::Answer::Id(answer);
    });
    CDlgSetPara dialog;
    dialog.RunModal(&readout, nullptr);
    return dialog.GetNamingScheme();
}

TEST(NamingSetting, AStoredInternationalChoiceIsCheckedAndOkAppliesIt) {
    testsupport::IsolatedUserFolders user;
    {
        CRegistry registry(HKEY_CURRENT_USER);
        ASSERT_TRUE(registry.CreateKey(HKEY_CURRENT_USER, CDlgSetPara::kKey));
        // The "1" in first place is the international choice. The same five strings are expected
        // back after OK, so confirming an unchanged choice must not alter the stored value.
        ASSERT_TRUE(registry.WriteStringArray(CDlgSetPara::kValue, {"1", "0", "", "", ""}));
    }
    MoveInfoAssembly readout;
    // The read-out starts at 2, so the 1 expected after OK can only come from the dialog applying
    // the stored choice.
    ASSERT_EQ(readout.GetNumbering(), 2);
    bool international = false;
    RunNaming(readout, IDOK, 0, &international);
    EXPECT_TRUE(international);
    EXPECT_EQ(readout.GetNumbering(), 1);
    EXPECT_EQ(StoredStates(), (Names{"1", "0", "", "", ""}));
}

TEST(NamingSetting, WithoutTheKeyOkCreatesItAndTheNextRunReadsTheChoice) {
    testsupport::IsolatedUserFolders user;
    ASSERT_TRUE(StoredStates().empty());
    MoveInfoAssembly readout;
    // Starts as true so that the EXPECT_FALSE below also proves the responder ran and overwrote
    // it.
    bool international = true;
    RunNaming(readout, IDOK, CDlgSetPara::kInternational, &international);
    EXPECT_FALSE(international) << "区域设定 is checked without a stored choice";
    EXPECT_EQ(readout.GetNumbering(), 1);
    EXPECT_EQ(StoredStates(), (Names{"1", "0", "", "", ""}));
    // A fresh read-out starts at numbering 2 again, and this run clicks nothing. Both the checked
    // button and the 1 must therefore come from what the first run stored.
    MoveInfoAssembly next;
    RunNaming(next, IDOK, 0, &international);
    EXPECT_TRUE(international);
    EXPECT_EQ(next.GetNumbering(), 1);
}

TEST(NamingSetting, CancelAppliesAndKeepsNothing) {
    testsupport::IsolatedUserFolders user;
    MoveInfoAssembly readout;
    // The button is clicked before Cancel, so there is a pending choice to throw away: the
    // numbering stays 2 and no value appears in the registry.
    RunNaming(readout, IDCANCEL, CDlgSetPara::kInternational);
    EXPECT_EQ(readout.GetNumbering(), 2);
    EXPECT_TRUE(StoredStates().empty());
}

class AttachmentLibraryBuilder : public testing::Test {
protected:
    void Put(const std::string& name) { ASSERT_TRUE(files::ReplaceFile(folder + "/" + name, "x")); }
    // Must stay declared before folder, whose initializer uses it; members are initialized in
    // declaration order.
    testsupport::IsolatedUserFolders user;
    std::string folder = user / "types";
    void SetUp() override { std::filesystem::create_directories(folder); }
};

TEST_F(AttachmentLibraryBuilder, PicturesWithAShapeOfTheSameNameAreListedInNameOrder) {
    // "c" has no shape, "d" no picture and "e" neither, so they drop out. B.BMP pairs with b.STL,
    // so names and extensions match without regard to case, and the picture's spelling "B" is the
    // one listed. Plain byte order would put "B" before "a"; the expected order ignores case.
    for (const char* name : {"c.bmp", "B.BMP", "b.STL", "a.stl", "a.bmp", "d.stl", "e.txt"}) Put(name);
    EXPECT_EQ(CDlgAddStlAndPic::ListTypes(folder), (Names{"a", "B"}));
    EXPECT_TRUE(CDlgAddStlAndPic::ListTypes(user / "missing").empty());
}

TEST_F(AttachmentLibraryBuilder, AnOrderFileMovesEachNamedTypeOnceAndKeepsTheRestBehind) {
    // In the first row "B" moves to the front, its repetition adds nothing, "x" names no type and
    // is skipped, and "a" follows. In the last row the words differ from the names in case: a
    // match that ignored case would give B, a, but the order stays a, B, so order words must match
    // exactly.
    const struct {
        Names names;
        Names words;
        Names ordered;
    } cases[] = {
        {{"a", "B"}, {"B", "B", "x"}, {"B", "a"}},
        {{"a", "B", "c"}, {"c"}, {"c", "a", "B"}},
        {{"a", "B"}, {}, {"a", "B"}},
        {{"a", "B"}, {"b", "A"}, {"a", "B"}},
    };
    for (const auto& c : cases) EXPECT_EQ(CDlgAddStlAndPic::Ordered(c.names, c.words), c.ordered);

    for (const char* name : {"a.bmp", "a.stl", "B.BMP", "b.STL"}) Put(name);
    CDlgAddStlAndPic dialog;
    ASSERT_TRUE(dialog.CreateModeless(nullptr));
    dialog.AddFolder(folder);
    EXPECT_EQ(dialog.GetLibraryNames(), (Names{"a", "B"}));
    ASSERT_TRUE(dialog.WriteOrderFile(user / "order.txt"));
    std::string text;
    ASSERT_TRUE(files::ReadFile(user / "order.txt", text));
    EXPECT_EQ(text, "a\nB\n");
    // Three words on one line, although WriteOrderFile puts one name on each line: the reader has
    // to split at blanks as well as at line ends.
    ASSERT_TRUE(files::ReplaceFile(user / "order.txt", "B B x\n"));
    ASSERT_TRUE(dialog.ReadOrderFile(user / "order.txt"));
    EXPECT_EQ(dialog.GetLibraryNames(), (Names{"B", "a"}));
    // A second folder replaces both lists.
    const std::string other = user / "other";
    std::filesystem::create_directories(other);
    ASSERT_TRUE(files::ReplaceFile(other + "/z.bmp", "x"));
    ASSERT_TRUE(files::ReplaceFile(other + "/z.stl", "x"));
    dialog.AddFolder(other);
    EXPECT_EQ(dialog.GetLibraryNames(), Names{"z"});
    EXPECT_EQ(dialog.GetOrderNames(), Names{"z"});
    EXPECT_EQ(dialog.GetSourceFolder(), other);
}

TEST(PinEntry, CopyMakesEachPinEndWhereItStarts) {
    CDlgInputPin dialog;
    ASSERT_TRUE(dialog.CreateModeless(nullptr));
    dialog.Edit(CDlgInputPin::kPin1StartX)->setText("1");
    dialog.Edit(CDlgInputPin::kPin1StartY)->setText("2");
    dialog.Edit(CDlgInputPin::kPin1StartZ)->setText("3");
    // A different end value beforehand shows that copying overwrites it and does not merely fill
    // empty fields.
    dialog.Edit(CDlgInputPin::kPin1EndX)->setText("7");
    dialog.Edit(CDlgInputPin::kToothNumber)->setText("12");
    dialog.OnCopyStart();
    EXPECT_EQ(dialog.Edit(CDlgInputPin::kPin1EndX)->text().toStdString(), "1");
    EXPECT_EQ(dialog.Edit(CDlgInputPin::kPin1EndY)->text().toStdString(), "2");
    EXPECT_EQ(dialog.Edit(CDlgInputPin::kPin1EndZ)->text().toStdString(), "3");
    // Six floats to a pin: start x, y, z, then end x, y, z. After the copy both halves are 1, 2,
    // 3.
    float pin[6];
    dialog.GetPin(0, pin);
    EXPECT_EQ(std::vector<float>(pin, pin + 6), (std::vector<float>{1, 2, 3, 1, 2, 3}));
    EXPECT_EQ(dialog.GetToothNumber(), 12);
}

TEST(PinEntry, AFieldThatHoldsNoNumberOfItsKindIsNamedAndNothingIsTaken) {
    // Besides empty and non-numeric text, the table holds input that parses but is refused: tooth
    // numbers 0 and 40, "nan" and "1e30". "1,5" fails because a comma is no decimal point. In a
    // field name the first number is the pin and the second its point, so "针2 2 z" is the end z of
    // pin 2.
    const struct {
        int id;
        const char* text;
        const char* field;
    } cases[] = {
        {CDlgInputPin::kToothNumber, "", "牙号"},      {CDlgInputPin::kToothNumber, "  ", "牙号"},
        {CDlgInputPin::kToothNumber, "abc", "牙号"},   {CDlgInputPin::kToothNumber, "8x", "牙号"},
        {CDlgInputPin::kToothNumber, "0", "牙号"},     {CDlgInputPin::kToothNumber, "40", "牙号"},
        {CDlgInputPin::kPin1StartX, "", "针1 1 x"},    {CDlgInputPin::kPin1StartY, "y", "针1 1 y"},
        {CDlgInputPin::kPin2EndZ, "1,5", "针2 2 z"},   {CDlgInputPin::kPin2StartX, "nan", "针2 1 x"},
        {CDlgInputPin::kPin1EndZ, "1e30", "针1 2 z"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.field) + " \"" + c.text + "\"");
        CDlgInputPin dialog;
        ASSERT_TRUE(dialog.CreateModeless(nullptr));
        // Shown explicitly, because the check that the entry stays open after a refused OK means
        // nothing for a window that was hidden all along.
        dialog.ShowWindow(SW_SHOW);
        dialog.Edit(CDlgInputPin::kToothNumber)->setText("12");
        // A valid value other than zero: if OnOK took fields one by one before meeting the bad
        // one, the 1.5 would turn up in GetPin below.
        dialog.Edit(CDlgInputPin::kPin1StartX)->setText("1.5");
        dialog.Edit(c.id)->setText(QString::fromUtf8(c.text));
        platform::Responder answers([](const platform::Prompt&) { return platform::Answer::Id(IDOK); });
        dialog.OnOK();
        ASSERT_EQ(answers.Prompts().size(), 1u);
        EXPECT_NE(answers.Prompts()[0].text.find(std::string("\"") + c.field + "\""), std::string::npos)
            << answers.Prompts()[0].text;
        EXPECT_TRUE(dialog.GetDialogWidget()->isVisible()) << "the entry stays open";
        // Nothing was taken from any field.
        EXPECT_EQ(dialog.GetToothNumber(), 0);
        float pin[6];
        dialog.GetPin(0, pin);
        EXPECT_EQ(pin[0], 0.0f);
        // Copying reads the fields too, and changes none of them.
        dialog.OnCopyStart();
        // The same responder is still counting, so 2 means the copy produced one message of its
        // own.
        EXPECT_EQ(answers.Prompts().size(), 2u);
        // EndX still shows the "0" it opened with. A copy that went ahead in spite of the bad
        // field would have put StartX's text here.
        EXPECT_EQ(dialog.Edit(CDlgInputPin::kPin1EndX)->text().toStdString(), "0");
    }
}

}  // namespace
