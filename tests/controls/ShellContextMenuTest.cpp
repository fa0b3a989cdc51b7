/*
 * Tests a file context menu on a small private desktop, where environment variables point the
 * application lookup into a temporary folder. Choose answers the popup through a scripted
 * responder in place of a user. The tests then check the returned command id and, for a started
 * program, the arguments it wrote to a file.
 */
#include "controls/ShellContextMenu.h"

#include "platform/desktop.h"
#include "platform/fs.h"
#include "support/TempEnv.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <thread>

namespace {

using testsupport::ScopedEnv;
using testsupport::TempFolder;

// A desktop with one application for text files, in private XDG folders.
class ShellContextMenuTest : public ::testing::Test {
protected:
    // The variables are set before InstallApplication, so that the application is registered in
    // the temporary folders.
    void SetUp() override {
        env.Set("XDG_DATA_HOME", folder / "data");
        env.Set("XDG_CONFIG_HOME", folder / "config");
        // The system's MIME database without its applications.
        files::MakeFolders(folder / "mimeonly");
        // Linking just the mime folder matters: with /usr/share itself in the search path, the
        // machine's own applications would show up in the menu.
        std::filesystem::create_directory_symlink("/usr/share/mime", folder / "mimeonly/mime");
        env.Set("XDG_DATA_DIRS", folder / "system" + ":" + folder / "mimeonly");
        script = folder / "record-args";
        // The script writes the number of its arguments and then each one on its own line, so a
        // path split at a space would be noticed.
        files::ReplaceFile(script, "#!/bin/sh\nprintf '%s\\n' \"$#\" \"$@\" > \"" + (folder / "args.txt") + "\"\n");
        std::filesystem::permissions(script, std::filesystem::perms::owner_all);
        ASSERT_TRUE(desktop::InstallApplication({"case-viewer", "Case Viewer", {script, "%f"}, "", {"text/plain"}}));
        // The space in the name is deliberate; it would break a command line put together without
        // quoting.
        document = folder / "doctor notes.txt";
        files::ReplaceFile(document, "upper arch\n");
    }

    // Shows the menu and answers it with the entry of the given text (or dismisses it).
    UINT Choose(ShellContextMenu& menu, const std::string& text, std::vector<std::string>* shown = nullptr) {
        // Prompts other than a popup menu are declined. The id stays 0 if no entry has the text,
        // which counts as dismissing the menu.
        platform::Responder responder([&](const platform::Prompt& p) -> std::optional<platform::Answer> {
            if (p.kind != platform::PromptKind::PopupMenu) return std::nullopt;
            UINT id = 0;
            for (const auto& item : p.items) {
                if (shown) shown->push_back(item.separator ? "-" : item.text);
                if (!item.separator && item.text == text) id = item.id;
            }
            return platform::Answer::Command(id);
        });
        return menu.ShowMenu(nullptr, 10, 10);
    }

    TempFolder folder;
    ScopedEnv env;
    std::string script, document;
};

TEST_F(ShellContextMenuTest, OffersTheCallersEntriesThenTheDesktopActions) {
    ShellContextMenu menu;
    menu.SetItems(document);
    menu.GetPopupMenu()->AppendMenu(MF_STRING, 10001, "Case Properties");
    std::vector<std::string> shown;
    EXPECT_EQ(Choose(menu, "Case Properties", &shown), 10001u);
    EXPECT_EQ(shown, (std::vector<std::string>{"Case Properties", "-", "Open", "Open With Case Viewer", "Show in Folder"}));
    // The program would run as a separate process, so it gets time to leave its file before the
    // test concludes that it never started.
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    EXPECT_FALSE(std::filesystem::exists(folder / "args.txt"));  // a caller's id runs nothing
    EXPECT_EQ(Choose(menu, "no such entry"), 0u);
    // The caller's menu is not changed by showing.
    EXPECT_EQ(menu.GetPopupMenu()->GetMenuItemCount(), 1);
}

TEST_F(ShellContextMenuTest, OpenWithStartsTheProgramWithTheFileAsOneArgument) {
    ShellContextMenu menu;
    menu.SetItems(std::vector<std::string>{document, folder / "missing.txt"});
    EXPECT_EQ(menu.GetItems().size(), 1u);  // a path that cannot be found is left out
    EXPECT_EQ(Choose(menu, "Open With Case Viewer"), 2u);
    const std::string out = folder / "args.txt";
    // Waits at most 100 times 50 ms, about 5 seconds, and stops as soon as the file appears.
    for (int i = 0; i < 100 && !std::filesystem::exists(out); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    // The shell creates the file before printf fills it, so its mere existence does not mean the
    // text is complete.
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    std::string args;
    ASSERT_TRUE(files::ReadFile(out, args));
    EXPECT_EQ(args, "1\n" + document + "\n");
}

TEST_F(ShellContextMenuTest, NoItemsNoMenu) {
    ShellContextMenu menu;
    platform::Responder responder({platform::Answer::Command(1)});
    // The responder would have answered 1, so the result 0 shows that the menu was never opened.
    EXPECT_EQ(menu.ShowMenu(nullptr, 0, 0), 0u);
    EXPECT_TRUE(responder.Prompts().empty());
}

}  // namespace
