// The case-record form, the bare package import dialog and the modeless plan
// view: the record file written and read back, dates, the plan names of a
// package's header, and the view freeing itself.
#include "treatment/CDlgCaseHistory.h"
#include "treatment/CDlgDecompressFile.h"
#include "treatment/CDlgShowRx.h"

#include "core/TreatmentPlanPackage.h"
#include "platform/text.h"
#include "platform/fs.h"
#include "support/TestFolder.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QDialog>
#include <QLineEdit>
#include <QListWidget>
#include <QPointer>
#include <QScrollArea>
#include <QTest>

#include <cstdio>
#include <cstring>
#include <ctime>
#include <string>
#include <vector>

namespace fs = std::filesystem;
using platform::Answer;
using platform::Prompt;
using platform::PromptKind;
using Texts = std::vector<std::string>;

namespace {

// Fixture for the dialog tests. Qt needs a QApplication before the first widget is constructed, so
// SetUp sees to it ahead of the test bodies, and `dir` gives each test a folder of its own for its
// files.
class CaseRecord : public ::testing::Test {
protected:
    void SetUp() override { platform::EnsureApplication(); }
    TestFolder dir;
};

TEST_F(CaseRecord, TheFormWritesItsFieldsAndTheyReadBack) {
    const std::string path = (dir.path() / "record.txt").string();
    CDlgCaseHistory form;
    form.SetRecordPath(path);
    // Seeded by setter before the controls exist, which shows that CreateModeless copies the
    // member into the edit. The 14 typed over it later must win in the file.
    form.SetAge(31);
    ASSERT_TRUE(form.CreateModeless());
    EXPECT_NE(form.Form(), nullptr);
    EXPECT_EQ(form.Edit(CDlgCaseHistory::kAge)->text().toStdString(), "31");
    const std::vector<std::pair<int, std::string>> typed = {{CDlgCaseHistory::kName, "王小明"},
                                                            {CDlgCaseHistory::kNativePlace, "湖南长沙"},
                                                            {CDlgCaseHistory::kNumber, "100001"},
                                                            {CDlgCaseHistory::kDoctor, "Dr. Li"},
                                                            {CDlgCaseHistory::kCourse, "18 months"},
                                                            {CDlgCaseHistory::kAge, "14"}};
    for (const auto& [id, text] : typed) form.Edit(id)->setText(QString::fromStdString(text));
    form.OnOK();
    std::string bytes;
    ASSERT_TRUE(files::ReadFile(path, bytes));
    // One field per line in a fixed order, with CR LF after the last as well. The text is UTF-8 in
    // memory and GBK on disk, so the expected bytes are converted before comparing.
    EXPECT_EQ(bytes, text::Utf8ToGbk("王小明\r\n湖南长沙\r\n100001\r\nDr. Li\r\n18 months\r\n14\r\n"));

    CDlgCaseHistory again;
    // Loaded before the dialog is created: the values have to live in the form itself, and the
    // getters work without any controls.
    again.LoadRecord(path);
    EXPECT_EQ(again.GetName(), "王小明");
    EXPECT_EQ(again.GetNativePlace(), "湖南长沙");
    EXPECT_EQ(again.GetNumber(), "100001");
    EXPECT_EQ(again.GetDoctor(), "Dr. Li");
    EXPECT_EQ(again.GetCourse(), "18 months");
    EXPECT_EQ(again.GetAge(), 14);
    // Shown in the form's controls.
    ASSERT_TRUE(again.CreateModeless());
    EXPECT_EQ(again.Edit(CDlgCaseHistory::kName)->text().toStdString(), "王小明");

    // A file that does not open changes nothing.
    again.LoadRecord((dir.path() / "missing.txt").string());
    EXPECT_EQ(again.GetName(), "王小明");
    EXPECT_EQ(again.GetAge(), 14);
}

TEST_F(CaseRecord, AnAgeThatIsNoNumberOfYearsIsRefusedAndNothingIsWritten) {
    const std::string path = (dir.path() / "record.txt").string();
    // A sound record already on disk. Comparing against it byte for byte later catches an OK that
    // empties or rewrites the file before it has checked the age.
    const std::string kept = text::Utf8ToGbk("王小明\r\nplace\r\n7\r\ndoctor\r\ncourse\r\n14\r\n");
    // "14abc" and "1.5" start with a usable number, so a parser that stops at the first bad
    // character would take them as 14 and 1. 151 is one past the highest age a record may hold,
    // and 99999999999 does not fit a 32-bit int.
    for (const char* age : {"", "   ", "abc", "14abc", "十四", "1.5", "-1", "151", "99999999999"}) {
        SCOPED_TRACE(age);
        TestFolder::WriteFile(path, kept);
        CDlgCaseHistory form;
        form.SetRecordPath(path);
        ASSERT_TRUE(form.LoadRecord(path));
        ASSERT_TRUE(form.CreateModeless());
        // Shown first, since the later check that the form stays open would mean nothing for a
        // window that was never visible.
        form.ShowWindow(SW_SHOW);
        form.Edit(CDlgCaseHistory::kName)->setText(QStringLiteral("李四"));
        form.Edit(CDlgCaseHistory::kAge)->setText(QString::fromUtf8(age));
        // Has to exist before OnOK, because it answers the message box that the refusal raises and
        // keeps the prompt for the checks below.
        platform::Responder responder([](const Prompt&) { return Answer::Id(IDOK); });
        form.OnOK();
        // An ASSERT, not an EXPECT, because the next line indexes the first prompt.
        ASSERT_EQ(responder.Prompts().size(), 1u);
        EXPECT_NE(responder.Prompts()[0].text.find("年龄"), std::string::npos) << responder.Prompts()[0].text;
        EXPECT_TRUE(form.GetDialogWidget()->isVisible()) << "the form stays open";
        EXPECT_EQ(TestFolder::ReadFile(path), kept);
        // A refused OK is all or nothing: 李四 was a valid name, yet the form keeps the loaded one
        // because the age beside it failed.
        EXPECT_EQ(form.GetName(), "王小明");
        EXPECT_EQ(form.GetAge(), 14);
    }
    // A number of years, blanks around it allowed, is kept.
    CDlgCaseHistory form;
    form.SetRecordPath(path);
    ASSERT_TRUE(form.CreateModeless());
    form.Edit(CDlgCaseHistory::kAge)->setText(QStringLiteral(" 15 "));
    form.OnOK();
    // The five untouched fields become five bare line ends, so the age stays on the sixth line.
    // The blanks around 15 are dropped, and nothing of the longer record left by the loop remains.
    EXPECT_EQ(TestFolder::ReadFile(path), "\r\n\r\n\r\n\r\n\r\n15\r\n");
}

TEST_F(CaseRecord, ALineOverTheLimitLeavesTheLaterFieldsInPlace) {
    // Of the 150 bytes 99 are kept. The other 51 must be skipped up to the line end; left unread,
    // they would become the native place and push each later field down by one.
    const std::string longName(150, 'N');
    const std::string path = (dir.path() / "record.txt").string();
    TestFolder::WriteFile(path, longName + "\r\nplace\r\n7\r\ndoctor\r\ncourse\r\n12\r\n");
    CDlgCaseHistory form;
    form.LoadRecord(path);
    EXPECT_EQ(form.GetName(), std::string(99, 'N'));
    EXPECT_EQ(form.GetNativePlace(), "place");
    EXPECT_EQ(form.GetNumber(), "7");
    EXPECT_EQ(form.GetDoctor(), "doctor");
    EXPECT_EQ(form.GetCourse(), "course");
    EXPECT_EQ(form.GetAge(), 12);

    // Cut on a character: 60 Chinese characters are 120 bytes, 49 fit.
    std::string chinese;
    // 牙 takes three bytes in UTF-8 but two in GBK, and the limit applies to the GBK bytes: 49
    // characters make 98, and a fiftieth would need byte 100. The lines here end in a bare LF,
    // which is accepted too.
    for (int i = 0; i < 60; ++i) chinese += "牙";
    TestFolder::WriteFile(path, text::Utf8ToGbk(chinese) + "\nplace\n");
    form.LoadRecord(path);
    // The getter returns UTF-8, so the 49 characters that fit are 147 bytes here.
    EXPECT_EQ(form.GetName(), chinese.substr(0, 49 * 3));
    EXPECT_EQ(form.GetNativePlace(), "place");
}

TEST_F(CaseRecord, ADamagedRecordChangesNothingAndSaysSo) {
    const std::string path = (dir.path() / "record.txt").string();
    const std::string name = text::Utf8ToGbk("王小明");
    // The name is six GBK bytes, so its first three are one whole character and the lead byte of
    // the next, which then meets the CR. In the last case a blank follows \xB3: it is no valid GBK
    // trail byte, and it also ends the hex escape, which would otherwise swallow the letters
    // "ace".
    const struct {
        const char* what;
        std::string bytes;
    } cases[] = {
        {"a negative age", name + "\r\nplace\r\n7\r\ndoctor\r\ncourse\r\n-14\r\n"},
        {"an age of -1", name + "\r\nplace\r\n7\r\ndoctor\r\ncourse\r\n-1\r\n"},
        {"an age no patient has", name + "\r\nplace\r\n7\r\ndoctor\r\ncourse\r\n151\r\n"},
        {"an age past an int", name + "\r\nplace\r\n7\r\ndoctor\r\ncourse\r\n99999999999\r\n"},
        {"a GBK pair split by a line end", name.substr(0, 3) + "\r\nplace\r\n7\r\ndoctor\r\ncourse\r\n12\r\n"},
        {"a lead byte before a blank", name + "\r\npl\xB3 ace\r\n7\r\ndoctor\r\ncourse\r\n12\r\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        TestFolder::WriteFile(path, c.bytes);
        CDlgCaseHistory form;
        // Marker values that differ from those in the file, so a field taken over before the
        // damage is found shows up.
        form.SetName("kept");
        form.SetAge(9);
        platform::Responder responder([](const Prompt&) { return Answer::Id(IDOK); });
        EXPECT_FALSE(form.LoadRecord(path));
        Texts shown;
        for (const Prompt& p : responder.Prompts())
            if (p.kind == PromptKind::MessageBox) shown.push_back(p.text);
        // Comparing the whole list demands exactly one message box, with the path in its text.
        EXPECT_EQ(shown, Texts{CDlgCaseHistory::DamagedText(path)});
        EXPECT_EQ(form.GetName(), "kept");
        // In the age cases the place line is sound and is read before the bad age, so it must be
        // held back until the whole record has passed.
        EXPECT_EQ(form.GetNativePlace(), "");
        EXPECT_EQ(form.GetAge(), 9);
        EXPECT_EQ(TestFolder::ReadFile(path), c.bytes);
    }
    // A sound record, ages at both ends, reads and writes back byte for byte.
    for (const char* age : {"0", "150"}) {
        const std::string bytes = name + "\r\nplace\r\n7\r\ndoctor\r\ncourse\r\n" + age + "\r\n";
        TestFolder::WriteFile(path, bytes);
        CDlgCaseHistory form;
        EXPECT_TRUE(form.LoadRecord(path));
        EXPECT_EQ(form.GetName(), "王小明");
        // Removed first, so the bytes compared below can come only from WriteRecord.
        std::remove(path.c_str());
        ASSERT_TRUE(form.WriteRecord(path));
        EXPECT_EQ(TestFolder::ReadFile(path), bytes);
    }
}

TEST_F(CaseRecord, DatesAreLocalMidnight) {
    const std::time_t t = CDlgCaseHistory::ParseDate("2024-3-5");
    std::tm local{};
    localtime_r(&t, &local);
    // tm_year counts from 1900 and tm_mon from 0, so 124 and 2 stand for March 2024.
    EXPECT_EQ(local.tm_year, 124);
    EXPECT_EQ(local.tm_mon, 2);
    EXPECT_EQ(local.tm_mday, 5);
    EXPECT_EQ(local.tm_hour, 0);
    EXPECT_EQ(local.tm_min, 0);
    EXPECT_EQ(CDlgCaseHistory::ParseDate("2024-03-05"), t);
    // Text that is no date gives 0, the same value as the start of the Unix epoch, so a caller
    // cannot tell the two apart.
    EXPECT_EQ(CDlgCaseHistory::ParseDate("5 March"), 0);
}

// A package header naming the plans of the given sizes.
std::string PackageHeader(const std::string& upper, int upperSize, const std::string& lower, int lowerSize) {
    // Zero filled, so a name ends at a NUL as long as it is shorter than the 52 bytes between its
    // offset and its size field (20 to 72, 76 to 128). The sizes are copied in the machine's byte
    // order.
    std::string header(TreatmentPlanPackage::kHeaderSize, '\0');
    std::memcpy(&header[20], upper.data(), upper.size());
    std::memcpy(&header[72], &upperSize, 4);
    std::memcpy(&header[76], lower.data(), lower.size());
    std::memcpy(&header[128], &lowerSize, 4);
    return header;
}

TEST_F(CaseRecord, ThePackageDialogListsTheHeadersPlansAndNeedsAPackage) {
    CDlgDecompressFile dialog;
    ASSERT_TRUE(dialog.CreateModeless());
    dialog.GetDialogWidget()->show();
    const fs::path both = dir.path() / "both.rx", lowerOnly = dir.path() / "lower.rx";
    TestFolder::WriteFile(both, PackageHeader("12345UJ_Tp1", 0, "12345LJ_Tp2", 0));
    // The plan bytes follow the header in the order upper, lower, and their lengths match the
    // sizes given: 5 for "abcde", 7 for "1234567".
    TestFolder::WriteFile(both, PackageHeader("12345UJ_Tp1", 5, "12345LJ_Tp2", 7) + "abcde1234567");
    TestFolder::WriteFile(lowerOnly, PackageHeader("12345UJ_Tp1", 0, "12345LJ_Tp3", 7) + "1234567");
    // Declared outside the lambda because the responder lives for a single browse, while the title
    // and filter are checked after it has gone.
    Prompt chooser;
    auto browse = [&](const fs::path& path) {
        platform::Responder answer([&](const Prompt& p) -> std::optional<Answer> {
            chooser = p;
            return Answer::Path(path.string());
        });
        dialog.OnBrowse();
    };
    browse(both);
    EXPECT_EQ(chooser.title, "Select Open File");
    EXPECT_EQ(chooser.filter, "File(*.rx)|*.rx|");
    EXPECT_EQ(dialog.PackageEdit()->text().toStdString(), both.string());
    ASSERT_EQ(dialog.PlanList()->count(), 2);
    EXPECT_EQ(dialog.PlanList()->item(0)->text().toStdString(), "12345UJ_Tp1");
    EXPECT_EQ(dialog.PlanList()->item(1)->text().toStdString(), "12345LJ_Tp2");
    browse(lowerOnly);
    // A second package adds to the list instead of replacing it: the two earlier rows stay and its
    // lower plan becomes the third. Its upper entry has a name but size 0 and adds no row.
    ASSERT_EQ(dialog.PlanList()->count(), 3);
    EXPECT_EQ(dialog.PlanList()->item(2)->text().toStdString(), "12345LJ_Tp3");

    CDlgDecompressFile empty;
    ASSERT_TRUE(empty.CreateModeless());
    empty.GetDialogWidget()->show();
    platform::Responder said{Answer::Id(IDOK)};
    empty.OnOK();
    ASSERT_EQ(said.Prompts().size(), 1u);
    EXPECT_EQ(said.Prompts()[0].text, "Please select the .rx file which you want to import!");
    EXPECT_TRUE(empty.GetDialogWidget()->isVisible());
}

TEST_F(CaseRecord, ThePlanViewIsAnEmptyWindowThatGoesWhenClosed) {
    CDlgShowRx* view = CDlgShowRx::Open();
    ASSERT_NE(view, nullptr);
    // The view frees itself, so the test never deletes it. A QPointer turns null when its widget
    // is destroyed, which makes that observable; `view` must not be used after the close.
    QPointer<QWidget> widget = view->GetDialogWidget();
    ASSERT_TRUE(widget);
    EXPECT_TRUE(widget->isVisible());
    EXPECT_TRUE(widget->findChildren<QWidget*>().empty());
    // Command 1000 does nothing.
    view->SendMessage(WM_COMMAND, 1000, 0);
    EXPECT_TRUE(widget->isVisible());
    widget->close();
    // The destruction may wait for the event loop, so events are processed for up to two seconds
    // until the pointer clears.
    ASSERT_TRUE(QTest::qWaitFor([&] { return widget.isNull(); }, 2000));
}


TEST_F(CaseRecord, ThePlanViewOfACaseListsEachJawsPlans) {
    const fs::path treatment = dir.path() / "Working Folder" / "Treatment";
    fs::create_directories(treatment / "UpArch");
    fs::create_directories(treatment / "DownArch");
    // Written out of order to show that the list is sorted. notes.txt must be left out, while the
    // name with 上 in place of UJ still counts as a plan.
    for (const char* name : {"12345UJ_Tp2", "12345UJ_Tp1", "12345上_old", "notes.txt"})
        TestFolder::WriteFile(treatment / "UpArch" / name, "plan");
    TestFolder::WriteFile(treatment / "DownArch" / "12345LJ_Tp1", "plan");
    CDlgShowRx* view = CDlgShowRx::Open(nullptr, dir.path().string());
    ASSERT_NE(view, nullptr);
    QPointer<QWidget> widget = view->GetDialogWidget();
    // Reads through `view`, so it may be called only before the window is closed. Jaw 0 is filled
    // from UpArch and jaw 1 from DownArch.
    auto rows = [&](int jaw) {
        std::vector<std::string> names;
        for (int r = 0; r < view->PlanList(jaw)->count(); ++r) names.push_back(view->PlanList(jaw)->item(r)->text().toStdString());
        return names;
    };
    EXPECT_EQ(widget->windowTitle().toStdString(), CDlgShowRx::kCaption);
    EXPECT_EQ(rows(0), (std::vector<std::string>{"12345UJ_Tp1", "12345UJ_Tp2", "12345上_old"}));
    EXPECT_EQ(rows(1), (std::vector<std::string>{"12345LJ_Tp1"}));
    widget->close();
    ASSERT_TRUE(QTest::qWaitFor([&] { return widget.isNull(); }, 2000));
}

}  // namespace
