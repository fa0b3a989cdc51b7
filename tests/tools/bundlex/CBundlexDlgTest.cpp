/*
 * Drives the package generator's dialog through its handlers and checks its prompts, its status
 * text and the files it leaves. SetUpFolder lays out the program, desktop and temporary folders
 * and then opens the dialog, so files the dialog should find at opening must be listed there or
 * made earlier. Attach and AddFolder stand for the user's choices, and Prompts runs an action and
 * returns what was asked meanwhile. Packages are read back with ReadTable and UnpackEntry, and
 * ExpectNothingLeftBehind compares the program folder with what was put there.
 */
#include "tools/bundlex/CBundlexDlg.h"
#include "tools/bundlex/PackageFile.h"

#include "core/Registry.h"
#include "platform/process.h"

#include "support/TempEnv.h"
#include "support/TestFolder.h"

#include <gtest/gtest.h>

#include <QLabel>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QRadioButton>
#include <QTreeWidget>

namespace fs = std::filesystem;

namespace {

// A program folder of the generator: rar beside it, update files in "更新文件".
class Generator : public ::testing::Test {
protected:
    void SetUpFolder(const std::vector<std::string>& updateFiles, bool workingRar = true) {
        fs::create_directories(tmp());
        // Temporary folders that follow TMPDIR now land inside the test's own folder, where the
        // tests can check that none is left. The path in dir was fixed earlier and is not
        // affected.
        env.Set("TMPDIR", tmp().string());
        fs::create_directories(program());
        fs::create_directories(desk());
        if (workingRar) {
            fs::copy_file(MALVORA_RAR_PROGRAM, program() / "rar");
        } else {
            // An archiver that starts but fails: it writes to stderr and exits with 1. It needs
            // the execute permission set below to get that far.
            TestFolder::WriteFile(program() / "rar", "#!/bin/sh\necho broken >&2\nexit 1\n");
            fs::permissions(program() / "rar", fs::perms::owner_all);
        }
        for (const std::string& f : updateFiles) {
            const fs::path p = program() / "更新文件" / f;
            fs::create_directories(p.parent_path());
            // The content carries the relative path, so ExpectNothingLeftBehind can work out what
            // each file must still hold.
            TestFolder::WriteFile(p, "update " + f);
        }
        CRegistry reg(HKEY_LOCAL_MACHINE);
        ASSERT_TRUE(reg.CreateKey(HKEY_LOCAL_MACHINE, "Software\\Lumareth\\AppInfo\\"));
        // Packages are expected in this folder; an empty value sends them to the system's desktop
        // instead.
        reg.WriteString("DeskTopPath", desk().string());
        reg.Close();
        dialog = std::make_unique<CBundlexDlg>(program().string());
        ASSERT_TRUE(dialog->CreateModeless());
    }
    fs::path program() const { return dir.path() / "prog"; }
    fs::path desk() const { return dir.path() / "desk"; }
    fs::path tmp() const { return dir.path() / "tmp"; }

    // Unpacks entry i of a package (an archive) into a folder with rar.
    static void UnpackEntry(const fs::path& package, std::size_t i, const fs::path& into) {
        package::PackageTable table;
        ASSERT_TRUE(package::ReadTable(package.string(), table, nullptr));
        ASSERT_LT(i, table.entries.size());
        // An entry's bytes are a slice of the package, found by offset and size, and here that
        // slice is a whole rar archive.
        const std::string bytes = TestFolder::ReadFile(package).substr(
            static_cast<std::size_t>(table.entries[i].DataOffset), static_cast<std::size_t>(table.entries[i].FileSize));
        fs::create_directories(into);
        // The archive goes beside the target folder, not into it, so the target holds only what
        // was unpacked.
        const fs::path archive = into.parent_path() / (table.entries[i].FileName + ".unpacked");
        TestFolder::WriteFile(archive, bytes);
        std::string error;
        // The x command keeps the folder paths stored in the archive, and -o+ overwrites existing
        // files without asking, which would otherwise wait for input.
        ASSERT_EQ(process::Run({MALVORA_RAR_PROGRAM, "x", "-o+", archive.string(), into.string()}, {}, &error), 0)
            << error;
        fs::remove(archive);
    }
    // Nothing but rar and the update files stays in the program folder, and
    // no temporary folder is left.
    void ExpectNothingLeftBehind(const std::vector<std::string>& updateFiles) const {
        // rar is read as it stands now, so for it only its presence counts; the update files are
        // compared by content too.
        std::map<std::string, std::string> expected{{"rar", TestFolder::ReadFile(program() / "rar")}};
        for (const std::string& f : updateFiles) expected["更新文件/" + f] = "update " + f;
        EXPECT_EQ(TestFolder::Snapshot(program()), expected);
        EXPECT_TRUE(fs::is_empty(tmp())) << "a temporary folder was left";
    }

    QTreeWidgetItem* Root() const { return dialog->FolderTree()->topLevelItem(0); }
    QTreeWidgetItem* AddFolder(QTreeWidgetItem* parent, const std::string& label) {
        // The parent item owns the new one, so nothing here deletes it.
        auto* item = new QTreeWidgetItem(parent, QStringList(QString::fromStdString(label)));
        item->setFlags(item->flags() | Qt::ItemIsEditable);
        item->setData(0, Qt::UserRole, item->text(0));
        return item;
    }
    void Attach(int row, QTreeWidgetItem* folder) {
        // OnAddFile takes no arguments and works from the two selections, so both are set first.
        // The folder stays selected afterwards.
        dialog->UpdateList()->setCurrentRow(row);
        dialog->FolderTree()->setCurrentItem(folder);
        dialog->OnAddFile();
    }
    // The texts of the prompts shown while running f, each answered with OK.
    template <class F>
    std::vector<std::string> Prompts(F f) {
        // The responder records prompts only while it lives, that is, while f runs. An empty
        // result therefore means that f asked nothing.
        platform::Responder answers([](const platform::Prompt&) { return platform::Answer::Id(IDOK); });
        f();
        std::vector<std::string> texts;
        for (const platform::Prompt& p : answers.Prompts()) texts.push_back(p.text);
        return texts;
    }

    // Members are destroyed in reverse order: the dialog closes first, then the environment is
    // restored, and the folder is removed last, when nothing uses it any more.
    TestFolder dir;
    testsupport::ScopedEnv env;
    std::unique_ptr<CBundlexDlg> dialog;
};

using Texts = std::vector<std::string>;

TEST_F(Generator, OffersEveryUpdateFileAndInsistsOnAttachingEachOnce) {
    SetUpFolder({"a.dll", "sub/b.dat"});
    ASSERT_EQ(dialog->UpdateFileCount(), 2);
    // The list shows the bare file name, although the file lies in sub on disk.
    EXPECT_EQ(dialog->UpdateList()->item(1)->text().toStdString(), "b.dat");
    EXPECT_TRUE(dialog->ChineseButton()->isChecked());
    EXPECT_EQ(dialog->GetSelectedFolderPath(), "Root\\");

    // The prompt counts the files not yet attached: 2 of 2 here, and 1 once a.dll is attached to
    // the root.
    EXPECT_EQ(Prompts([&] { dialog->OnGeneratePackage(); }), Texts{"还有2文件未添加\n  请添加"});
    EXPECT_EQ(Prompts([&] { dialog->OnAddFile(); }), Texts{"请选择文件"});
    EXPECT_EQ(Prompts([&] { Attach(0, Root()); }), Texts{});
    EXPECT_EQ(Prompts([&] { Attach(0, Root()); }), Texts{"此文件已被添加"});
    EXPECT_EQ(Prompts([&] { dialog->OnGeneratePackage(); }), Texts{"还有1文件未添加\n  请添加"});
    EXPECT_EQ(dialog->AttachedCount(), 1);
    // The refused generations above must leave neither a package nor the progUpd container.
    EXPECT_TRUE(fs::is_empty(desk()));
    EXPECT_FALSE(fs::exists(program() / "progUpd"));

    // The attached list shows the files of the selected folder only.
    QTreeWidgetItem* a = AddFolder(Root(), "a");
    Attach(1, a);
    // Attach left the folder a selected, so the root is selected again to see that only a.dll is
    // listed for it.
    dialog->FolderTree()->setCurrentItem(Root());
    ASSERT_EQ(dialog->AttachedList()->count(), 1);
    EXPECT_EQ(dialog->AttachedList()->item(0)->text().toStdString(), "a.dll");
    // Paths of folders below the root do not include the root's label; only the root itself gives
    // "Root\\".
    EXPECT_EQ(dialog->AttachedFolders()[1], "a\\");

    // A file of a sub-folder is read from where it was found.
    EXPECT_EQ(Prompts([&] { dialog->OnGeneratePackage(); }), Texts{});
    EXPECT_EQ(dialog->PackagesWritten(), std::vector<std::string>{(desk() / "qzfilename.qz").string()});
    // The package is nested: its first entry is an archive holding progUpd, which is itself a
    // package whose entries are the update files.
    UnpackEntry(desk() / "qzfilename.qz", 0, dir.path() / "unpacked");
    package::PackageTable container;
    ASSERT_TRUE(package::ReadTable((dir.path() / "unpacked" / "progUpd").string(), container, nullptr));
    EXPECT_EQ(container.type, -1);
    ASSERT_EQ(container.entries.size(), 2u);
    EXPECT_EQ(container.entries[1].FileName, "b.dat");
    EXPECT_EQ(container.entries[1].FolderPath, "a\\");
    // The content "update sub/b.dat" is 16 bytes long, so the recorded size shows that the file in
    // sub was read, while its entry carries the folder chosen in the tree.
    EXPECT_EQ(container.entries[1].FileSize, static_cast<std::int32_t>(std::string("update sub/b.dat").size()));
    ExpectNothingLeftBehind({"a.dll", "sub/b.dat"});
}

TEST_F(Generator, ALinkBackUpTheUpdateFolderIsScannedOnce) {
    fs::create_directories(program() / "更新文件" / "sub");
    // The target is relative to the link's own folder, so sub/up leads back to the update folder.
    // A scan following it would meet a.dll again as sub/up/a.dll, and so on without end. The link
    // is made before SetUpFolder because the dialog has its file count as soon as it is open.
    fs::create_directory_symlink("..", program() / "更新文件" / "sub" / "up");
    SetUpFolder({"a.dll"});
    EXPECT_EQ(dialog->UpdateFileCount(), 1);
}

TEST_F(Generator, FolderLabelsArePlainFolderNamesAndTheRootStays) {
    SetUpFolder({});
    QTreeWidgetItem* a = AddFolder(Root(), "a");
    QTreeWidgetItem* b = AddFolder(a, "b");
    dialog->FolderTree()->setCurrentItem(b);
    EXPECT_EQ(dialog->GetSelectedFolderPath(), "a\\b\\");
    dialog->FolderTree()->setCurrentItem(a);
    EXPECT_EQ(dialog->GetSelectedFolderPath(), "a\\");

    Root()->setText(0, "Top");
    EXPECT_EQ(Root()->text(0).toStdString(), "Root");
    // These labels would spoil a path built from them: empty or dot names, separators and a drive
    // colon. A child named Root would give "Root\\", the same path as the root itself.
    for (const char* label : {"", "..", ".", "x\\y", "x/y", "C:", "Root"}) {
        b->setText(0, QString::fromUtf8(label));
        // A refused label puts the old one back, so each round starts from "b" again.
        EXPECT_EQ(b->text(0).toStdString(), "b") << label;
    }
    b->setText(0, "程序");
    EXPECT_EQ(b->text(0).toStdString(), "程序");

    // The context menu adds below the selection, and never deletes the root.
    dialog->FolderTree()->setCurrentItem(Root());
    {
        // The answer picks a command of the context menu: 32771 adds a folder below the selection,
        // and 32772, used further down, deletes the selected one.
        platform::Responder menu{platform::Answer::Command(32771)};
        dialog->OnTreeRightClick();
        ASSERT_EQ(menu.Prompts().size(), 1u);
        EXPECT_EQ(menu.Prompts()[0].items.size(), 3u);
    }
    ASSERT_EQ(Root()->childCount(), 2);
    EXPECT_EQ(Root()->child(1)->text(0).toStdString(), "新节点");
    // The new folder is selected at once, so the next file added would go into it.
    EXPECT_EQ(dialog->GetSelectedFolderPath(), "新节点\\");
    dialog->FolderTree()->setCurrentItem(Root());
    {
        platform::Responder menu{platform::Answer::Command(32772)};
        dialog->OnTreeRightClick();
    }
    // With the root selected the delete command changes nothing: the root and both its children
    // remain.
    EXPECT_EQ(dialog->FolderTree()->topLevelItemCount(), 1);
    EXPECT_EQ(Root()->childCount(), 2);
    dialog->FolderTree()->setCurrentItem(a);
    {
        platform::Responder menu{platform::Answer::Command(32772)};
        dialog->OnTreeRightClick();
    }
    // Deleting a takes its child b along and leaves only the folder added by the menu. Neither
    // pointer may be used after this.
    EXPECT_EQ(Root()->childCount(), 1);
}

TEST_F(Generator, EnterNeverClosesTheDialog) {
    SetUpFolder({});
    MSG msg;
    msg.hwnd = dialog->GetSafeHwnd();
    msg.message = WM_KEYDOWN;
    msg.wParam = VK_RETURN;
    // True means the message has been dealt with, so Enter goes no further; Escape is left to the
    // normal handling.
    EXPECT_TRUE(dialog->PreTranslateMessage(&msg));
    msg.wParam = VK_ESCAPE;
    EXPECT_FALSE(dialog->PreTranslateMessage(&msg));
    EXPECT_TRUE(IsWindow(dialog->GetSafeHwnd()));
}

TEST_F(Generator, NothingToPackWritesNothing) {
    SetUpFolder({});
    // Taken over the whole test folder, so a file left on the desktop or in the temporary folder
    // would show up as well.
    const auto before = TestFolder::Snapshot(dir.path());
    EXPECT_EQ(Prompts([&] { dialog->OnGeneratePackage(); }), Texts{});
    EXPECT_EQ(dialog->Status()->text().toStdString(), "完成");
    EXPECT_EQ(TestFolder::Snapshot(dir.path()), before);
}

TEST_F(Generator, ToothDataAloneIsOnePackageNamedAfterTheFolder) {
    SetUpFolder({});
    const fs::path tooth = dir.path() / "cases" / "1234";
    fs::create_directories(tooth);
    TestFolder::WriteFile(tooth / "toothdata.dat", "teeth");
    // The path has leading blanks, a closing slash and a line break, as pasted text may. The
    // package must still be called 1234, although nothing follows the last slash.
    dialog->ToothDataEdit()->setPlainText(QString::fromStdString("  " + tooth.string() + "/\r\n"));
    dialog->EnglishButton()->setChecked(true);
    EXPECT_EQ(Prompts([&] { dialog->OnGeneratePackage(); }), Texts{});
    ASSERT_EQ(dialog->PackagesWritten(), std::vector<std::string>{(desk() / "1234.qz").string()});
    package::PackageTable table;
    ASSERT_TRUE(package::ReadTable((desk() / "1234.qz").string(), table, nullptr));
    EXPECT_EQ(table.type, 2);
    ASSERT_EQ(table.entries.size(), 1u);
    EXPECT_EQ(table.entries[0].FileName, "toothData.rar");
    EXPECT_EQ(table.entries[0].FolderPath, "Root\\");
    UnpackEntry(desk() / "1234.qz", 0, dir.path() / "unpacked");
    // The archive holds the folder itself and not just its files, hence the 1234 level in the
    // unpacked path.
    EXPECT_EQ(TestFolder::ReadFile(dir.path() / "unpacked" / "1234" / "toothdata.dat"), "teeth");
    EXPECT_EQ(dialog->Status()->text().toStdString(), "完成");
    ExpectNothingLeftBehind({});
}

TEST_F(Generator, AFailedArchiverWritesNoPackage) {
    SetUpFolder({"a.dll"}, false);
    Attach(0, Root());
    const fs::path tooth = dir.path() / "1234";
    // The folder exists, so the archiver is the only thing that can fail here.
    fs::create_directories(tooth);
    dialog->ToothDataEdit()->setPlainText(QString::fromStdString(tooth.string()));
    const Texts texts = Prompts([&] { dialog->OnGeneratePackage(); });
    // Update files and tooth data both wait to be packed, yet one prompt is expected: the first
    // failure ends the generation.
    ASSERT_EQ(texts.size(), 1u);
    // A search allowed to match only at position 0 tests for a prefix, so the rest of the message
    // is free to vary.
    EXPECT_EQ(texts[0].rfind("无法生成压缩文件", 0), 0u) << texts[0];
    EXPECT_TRUE(fs::is_empty(desk()));
    EXPECT_TRUE(dialog->PackagesWritten().empty());
    EXPECT_NE(dialog->Status()->text().toStdString(), "完成");
    EXPECT_TRUE(fs::is_empty(tmp())) << "a temporary folder was left";
}

// A tooth-data folder that is not there, or a file in its place, is named
// before anything is packed; nothing is written.
TEST_F(Generator, AToothDataFolderThatIsNoFolderIsNamedAndNothingIsWritten) {
    const struct {
        const char* what;
        bool fileInItsPlace;
    } cases[] = {{"no such folder", false}, {"a file in its place", true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Each round starts from nothing; SetUpFolder makes the folders again and replaces the
        // dialog.
        fs::remove_all(dir.path());
        SetUpFolder({});
        const fs::path tooth = dir.path() / "cases" / "1234";
        if (c.fileInItsPlace) TestFolder::WriteFile(tooth, "not a folder");
        dialog->ToothDataEdit()->setPlainText(QString::fromStdString(tooth.string()));
        dialog->ChineseButton()->setChecked(true);
        const auto before = TestFolder::Snapshot(dir.path());
        EXPECT_EQ(Prompts([&] { dialog->OnGeneratePackage(); }),
                  Texts{"没有这个牙齿数据文件夹: " + tooth.string()});
        EXPECT_TRUE(dialog->PackagesWritten().empty());
        EXPECT_EQ(dialog->Status()->text().toStdString(), "失败");
        EXPECT_EQ(TestFolder::Snapshot(dir.path()), before);
    }
}

// Without a desktop path of its own the package goes to the system's desktop,
// made when missing; a desktop that cannot be written is named with the
// reason, and the status says the generation failed.
TEST_F(Generator, TheSystemsDesktopIsMadeAndAnUnwritableOneFailsAloud) {
    const struct {
        const char* what;
        bool blocked;  // a file stands where the desktop would be
    } cases[] = {{"no desktop folder yet", false}, {"a file in its place", true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        fs::remove_all(dir.path());
        SetUpFolder({"a.dll"});
        const fs::path home = dir.path() / "home";
        fs::create_directories(home / ".config");
        env.Set("HOME", home.string());
        // Home and configuration folder both move into the test folder and the desktop variable is
        // cleared, so the settings of whoever runs the test cannot choose the desktop.
        env.Set("XDG_CONFIG_HOME", (home / ".config").string());
        env.Unset("XDG_DESKTOP_DIR");
        if (c.blocked) TestFolder::WriteFile(home / "Desktop", "a file");
        CRegistry reg(HKEY_LOCAL_MACHINE);
        ASSERT_TRUE(reg.CreateKey(HKEY_LOCAL_MACHINE, "Software\\Lumareth\\AppInfo\\"));
        // This replaces the path SetUpFolder wrote, and it does so after the dialog was opened.
        // The test thus relies on the value being read when the package is generated.
        reg.WriteString("DeskTopPath", "");
        reg.Close();
        Attach(0, Root());
        const fs::path package = home / "Desktop" / "qzfilename.qz";

        const Texts said = Prompts([&] { dialog->OnGeneratePackage(); });
        if (!c.blocked) {
            EXPECT_EQ(said, Texts{});
            EXPECT_EQ(dialog->PackagesWritten(), std::vector<std::string>{package.string()});
            EXPECT_EQ(dialog->Status()->text().toStdString(), "完成");
            package::PackageTable table;
            EXPECT_TRUE(package::ReadTable(package.string(), table, nullptr));
        } else {
            ASSERT_EQ(said.size(), 1u);
            // The message and the full path are fixed; the reason after the last line break comes
            // from the failure and is not compared.
            EXPECT_EQ(said[0].rfind("无法创建RX文件\n" + package.string() + "\n", 0), 0u) << said[0];
            EXPECT_TRUE(dialog->PackagesWritten().empty());
            EXPECT_EQ(dialog->Status()->text().toStdString(), "失败");
            // The file standing in the desktop's place must be neither replaced nor changed.
            EXPECT_EQ(TestFolder::ReadFile(home / "Desktop"), "a file");
        }
        ExpectNothingLeftBehind({"a.dll"});
        // The dialog goes before the next round deletes the folder it was opened on.
        dialog.reset();
    }
}

}  // namespace
