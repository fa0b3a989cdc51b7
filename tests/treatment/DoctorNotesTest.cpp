// The doctor's notes of a case: the notes file read into the edit and
// written back whole, in GBK with CR LF, and what a damaged or unwritable
// file does.
#include "treatment/CDlgDoctorDoc.h"

#include "platform/text.h"
#include "support/TestFolder.h"

#include <gtest/gtest.h>

#include <QDialog>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>

#include <climits>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

namespace fs = std::filesystem;
using platform::Answer;
using platform::Prompt;
using platform::PromptKind;
using Texts = std::vector<std::string>;

namespace {

// A notes file: the length field, then the bytes.
std::string NotesBytes(std::int32_t n, const std::string& bytes) {
    // The length is copied in the machine's byte order and is not checked against `bytes`, so a
    // test can build a file whose length field lies.
    std::string out(4, '\0');
    std::memcpy(&out[0], &n, 4);
    return out + bytes;
}

class DoctorNotes : public ::testing::Test {
protected:
    // The folder is made but not Data.dat, so a test starts without a notes file unless it writes
    // one.
    void SetUp() override {
        platform::EnsureApplication();
        fs::create_directories(CaseFolder() / "Working Folder" / "Treatment");
    }
    fs::path CaseFolder() const { return dir.path() / "case"; }
    fs::path NotesFile() const { return CaseFolder() / "Working Folder" / "Treatment" / "Data.dat"; }
    // Opens the dialog on the case; returns the texts of the boxes it showed.
    Texts Open() {
        // Set before CreateModeless, because the notes are read, and a damaged file reported,
        // while the dialog is being created.
        dialog.SetCaseFolder(CaseFolder().string());
        return Boxes([&] {
            // ASSERT_TRUE returns without a value on failure, so it needs a void function. Inside
            // this lambda it compiles, and Open can still return the texts.
            ASSERT_TRUE(dialog.CreateModeless());
            dialog.GetDialogWidget()->show();
        });
    }
    template <class F>
    Texts Boxes(F f) {
        // Answers each prompt with OK while `f` runs, so no box waits for a user; the texts are
        // gathered afterwards, in the order shown.
        platform::Responder responder([](const Prompt&) { return Answer::Id(IDOK); });
        f();
        Texts texts;
        for (const Prompt& p : responder.Prompts())
            if (p.kind == PromptKind::MessageBox) texts.push_back(p.text);
        return texts;
    }
    // A dialog of its own opened on the notes file holding `bytes`: the file
    // is named as damaged, the edit stays empty and the file as it was.
    void ExpectRefusedOnOpen(const std::string& bytes) {
        // Separate from the fixture's dialog, so that a test can call this once per case in a
        // loop.
        CDlgDoctorDoc notes;
        notes.SetCaseFolder(CaseFolder().string());
        const Texts shown = Boxes([&] { ASSERT_TRUE(notes.CreateModeless()); });
        EXPECT_EQ(shown, Texts{CDlgDoctorDoc::DamagedText(NotesFile().string())});
        EXPECT_EQ(notes.TextEdit()->toPlainText().toStdString(), "");
        EXPECT_EQ(TestFolder::ReadFile(NotesFile()), bytes);
    }
    // A control carries its decimal id as its object name, which is how the button is found. The
    // result is null if no such child exists.
    QPushButton* ButtonOf(int id) { return dialog.GetDialogWidget()->findChild<QPushButton*>(QString::number(id)); }
    Texts Save() {
        // Clicks the real button instead of calling OnOK, so the link from button to handler is
        // tested too.
        return Boxes([&] { QTest::mouseClick(ButtonOf(IDOK), Qt::LeftButton); });
    }
    bool IsOpen() const { return dialog.GetDialogWidget()->isVisible(); }
    // The edit separates lines with a bare LF; GetText is the form with CR LF.
    std::string Shown() const { return dialog.TextEdit()->toPlainText().toStdString(); }

    TestFolder dir;
    CDlgDoctorDoc dialog;
};

TEST_F(DoctorNotes, ShowsItsTextsAndAnEmptyEditWithoutAFile) {
    // A missing file is the normal state of a new case, not damage, so no box appears.
    EXPECT_EQ(Open(), Texts{});
    QDialog* d = dialog.GetDialogWidget();
    EXPECT_EQ(d->windowTitle().toStdString(), "Notes");
    EXPECT_EQ(ButtonOf(IDOK)->text().toStdString(), "Save");
    EXPECT_EQ(ButtonOf(IDCANCEL)->text().toStdString(), "Cancel");
    EXPECT_EQ(dialog.TextEdit()->objectName().toStdString(), "1053");
    EXPECT_EQ(Shown(), "");
    EXPECT_EQ(dialog.GetNotesPath(), NotesFile().string());
}

TEST_F(DoctorNotes, AnEmptyTextWritesFourBytesOfZero) {
    Open();
    EXPECT_EQ(Save(), Texts{});
    EXPECT_FALSE(IsOpen());
    // The length field is written even for no text: its value is 0 and nothing follows.
    EXPECT_EQ(TestFolder::ReadFile(NotesFile()), std::string(4, '\0'));
}

TEST_F(DoctorNotes, LinesComeBackWithTheirCrLfInGbk) {
    const std::string gbk = text::Utf8ToGbk("第一行\r\n第二行");
    // Six Chinese characters at two bytes each, plus CR LF, make 14. The length field counts GBK
    // bytes, not characters.
    ASSERT_EQ(gbk.size(), 14u);
    TestFolder::WriteFile(NotesFile(), NotesBytes(14, gbk));
    EXPECT_EQ(Open(), Texts{});
    EXPECT_EQ(Shown(), "第一行\n第二行");
    // Two blocks show that a CR LF pair became one line break, not two.
    EXPECT_EQ(dialog.TextEdit()->blockCount(), 2);
    EXPECT_EQ(dialog.GetText(), "第一行\r\n第二行");
    EXPECT_EQ(Save(), Texts{});
    EXPECT_EQ(TestFolder::ReadFile(NotesFile()), NotesBytes(14, gbk));
}

TEST_F(DoctorNotes, SavingReplacesTheWholeFile) {
    TestFolder::WriteFile(NotesFile(), NotesBytes(26, "a much longer earlier text"));
    Open();
    dialog.TextEdit()->setPlainText("new");
    Save();
    // The new file is 7 bytes where the old one had 30, so a save that only overwrote the start
    // would leave a tail.
    EXPECT_EQ(TestFolder::ReadFile(NotesFile()), NotesBytes(3, "new"));
    // Typed by key, line breaks become CR LF.
    TestFolder::WriteFile(NotesFile(), NotesBytes(0, ""));
    // The first dialog closed when it saved, so a second one is opened, this time on a file whose
    // length is 0.
    CDlgDoctorDoc again;
    again.SetCaseFolder(CaseFolder().string());
    ASSERT_TRUE(again.CreateModeless());
    again.GetDialogWidget()->show();
    QTest::keyClicks(again.TextEdit(), "ab");
    QTest::keyClick(again.TextEdit(), Qt::Key_Return);
    QTest::keyClicks(again.TextEdit(), "c");
    again.OnOK();
    EXPECT_EQ(TestFolder::ReadFile(NotesFile()), NotesBytes(5, "ab\r\nc"));
}

TEST_F(DoctorNotes, ALengthTheFileDoesNotHoldGivesAnEmptyEditAndAMessage) {
    const std::string text = "kept notes";
    // The text is 10 bytes, so the last value is 11, the smallest length that is too long. The
    // negative ones must be refused before being used as a size, and INT_MAX before that much is
    // allocated.
    for (std::int32_t n : {-1, INT_MIN, INT_MAX, static_cast<std::int32_t>(text.size()) + 1}) {
        SCOPED_TRACE(n);
        const std::string bytes = NotesBytes(n, text);
        TestFolder::WriteFile(NotesFile(), bytes);
        ExpectRefusedOnOpen(bytes);
    }
    // A file too short for its length field is damaged too; the whole text
    // and an exact length are not.
    TestFolder::WriteFile(NotesFile(), "ab");
    EXPECT_EQ(Open(), Texts{CDlgDoctorDoc::DamagedText(NotesFile().string())});
    std::string read;
    // A length of 4 over ten bytes is no damage: the first four are the notes and the rest is
    // ignored.
    TestFolder::WriteFile(NotesFile(), NotesBytes(4, "kept notes"));
    EXPECT_TRUE(CDlgDoctorDoc::ReadNotes(NotesFile().string(), &read));
    EXPECT_EQ(read, "kept");
}

TEST_F(DoctorNotes, BrokenGbkIsADamagedFileNotAReplacementCharacter) {
    // In the first three cases the lead byte \xD6 is followed by a CR, by a blank or by nothing,
    // none of which can complete a GBK pair.
    const struct {
        const char* what;
        std::string bytes;
    } cases[] = {
        {"a lead byte before a line end", "notes \xD6\r\nmore"},
        {"a lead byte before a blank", "\xD6 \xD0"},
        {"a pair split by the end of the text", "notes \xD6"},
        {"a byte GBK never uses", "\xFF notes"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string bytes = NotesBytes(static_cast<std::int32_t>(c.bytes.size()), c.bytes);
        TestFolder::WriteFile(NotesFile(), bytes);
        // Filled beforehand, to show that a failed read clears the caller's string and does not
        // leave old text in it.
        std::string read = "left";
        EXPECT_FALSE(CDlgDoctorDoc::ReadNotes(NotesFile().string(), &read));
        EXPECT_EQ(read, "");
        ExpectRefusedOnOpen(bytes);
    }
    // Whole pairs read, and a save writes the same bytes back.
    const std::string gbk = "\xD6\xD0\xCE\xC4 ab\r\nc";
    const std::string bytes = NotesBytes(static_cast<std::int32_t>(gbk.size()), gbk);
    TestFolder::WriteFile(NotesFile(), bytes);
    EXPECT_EQ(Open(), Texts{});
    EXPECT_EQ(Shown(), "\u4E2D\u6587 ab\nc");
    EXPECT_EQ(Save(), Texts{});
    EXPECT_EQ(TestFolder::ReadFile(NotesFile()), bytes);
}

TEST_F(DoctorNotes, ASaveThatCannotWriteSaysSoAndKeepsTheText) {
    fs::create_directory(NotesFile());  // a folder where the file belongs
    // A folder in the file's place opens like a missing file, with an empty edit and no box; the
    // trouble shows only on saving.
    EXPECT_EQ(Open(), Texts{});
    dialog.TextEdit()->setPlainText("Class II, extract 14 and 24");
    const Texts said = Save();
    ASSERT_EQ(said.size(), 1u);
    // rfind from position 0 tests for a prefix, so the message may go on after the fixed text.
    EXPECT_EQ(said[0].rfind(CDlgDoctorDoc::kNotSavedText, 0), 0u) << said[0];
    EXPECT_TRUE(IsOpen());
    EXPECT_EQ(Shown(), "Class II, extract 14 and 24");
    EXPECT_TRUE(fs::is_directory(NotesFile()));
}

TEST_F(DoctorNotes, ATextGbkCannotHoldIsNotSavedAndTheDialogStays) {
    TestFolder::WriteFile(NotesFile(), NotesBytes(3, "old"));
    Open();
    // The four bytes are one character, U+1F600, for which GBK has no code.
    dialog.TextEdit()->setPlainText(QString::fromUtf8("bracket \xF0\x9F\x98\x80"));
    EXPECT_EQ(Save(), Texts{CDlgDoctorDoc::kNotGbkText});
    EXPECT_TRUE(IsOpen());
    // The old notes survive, so the conversion has to succeed before the file is touched.
    EXPECT_EQ(TestFolder::ReadFile(NotesFile()), NotesBytes(3, "old"));
}

TEST_F(DoctorNotes, CancelWritesNothingAndTheEditKeepsToItsLimit) {
    Open();
    // Lines of 100 characters, each break counting two: the text past the
    // limit is cut.
    QString line(99, QLatin1Char('a'));
    line += QLatin1Char('\n');
    // A line is 101 bytes once its break is CR LF. Dividing the limit by 101 and adding two lines
    // goes past the limit whatever the remainder.
    dialog.TextEdit()->setPlainText(line.repeated(CDlgDoctorDoc::kTextLimit / 101 + 2));
    const std::size_t kept = dialog.GetText().size();
    EXPECT_LE(kept, std::size_t(CDlgDoctorDoc::kTextLimit));
    // The result may be one byte short, since a CR LF that would straddle the limit has to be
    // dropped whole.
    EXPECT_GE(kept, std::size_t(CDlgDoctorDoc::kTextLimit) - 1);
    QTest::mouseClick(ButtonOf(IDCANCEL), Qt::LeftButton);
    EXPECT_FALSE(IsOpen());
    EXPECT_FALSE(fs::exists(NotesFile()));
}

}  // namespace
