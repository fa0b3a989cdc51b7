/*
 * Checks how the command lines of desktop entries are split and filled with files, and which
 * installed applications are listed for a MIME type. The first two tests run tables of strings;
 * the last points the XDG variables at a temporary folder, installs entries there and looks them
 * up again. Its steps depend on their order: the environment comes before the first install, and
 * the default is set after the plain order was checked.
 */
#include "platform/desktop.h"

#include "platform/fs.h"
#include "support/TempEnv.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace {

using Args = std::vector<std::string>;

TEST(DesktopExec, SplitsByTheEntryQuotingRules) {
    // An unclosed quote gives no arguments at all, the same result as an empty line. Within quotes
    // a backslash keeps the next quote, dollar sign or backslash literal, and the blank before the
    // closing quote stays in the argument.
    struct Case {
        const char* exec;
        Args args;
    } cases[] = {
        {"viewer %f", {"viewer", "%f"}},
        {"  viewer   --flag  ", {"viewer", "--flag"}},
        {"\"/opt/My Viewer/run\" %U", {"/opt/My Viewer/run", "%U"}},
        {"sh -c \"echo \\\"hi\\\" \\$HOME \\\\ \"", {"sh", "-c", "echo \"hi\" $HOME \\ "}},
        {"viewer \"unclosed", {}},
        {"", {}},
    };
    for (const Case& c : cases) EXPECT_EQ(desktop::SplitExecLine(c.exec), c.args) << c.exec;
}

// %f and %u take the first file, %F takes all; a file name with blanks or a semicolon stays one
// argument. Without a file code the files are appended.
TEST(DesktopExec, FieldCodesExpandToWholeArguments) {
    desktop::InstalledApplication app;
    app.name = "Viewer";
    const Args two{"/tmp/a b.txt", "/tmp/c;rm -rf.txt"};
    struct Case {
        const char* exec;
        Args argv;
    } cases[] = {
        {"viewer %f", {"viewer", "/tmp/a b.txt"}},
        {"viewer %F", {"viewer", "/tmp/a b.txt", "/tmp/c;rm -rf.txt"}},
        {"viewer --title=%c %u", {"viewer", "--title=Viewer", "/tmp/a b.txt"}},
        {"viewer %i 100%% %k %f", {"viewer", "100%", "/tmp/a b.txt"}},
        {"viewer", {"viewer", "/tmp/a b.txt", "/tmp/c;rm -rf.txt"}},
        {"\"viewer", {}},
    };
    for (const Case& c : cases) {
        app.exec = c.exec;
        EXPECT_EQ(desktop::ExpandExec(app, two), c.argv) << c.exec;
    }
}

TEST(DesktopLookup, DefaultApplicationComesFirst) {
    testsupport::TempFolder folder;
    testsupport::ScopedEnv env;
    env.Set("XDG_DATA_HOME", folder / "data");
    env.Set("XDG_CONFIG_HOME", folder / "config");
    // The system's MIME database without its applications.
    files::MakeFolders(folder / "mimeonly");
    std::filesystem::create_directory_symlink("/usr/share/mime", folder / "mimeonly/mime");
    // The slash binds tighter than the plus, so this joins two finished paths with a colon.
    env.Set("XDG_DATA_DIRS", folder / "system" + ":" + folder / "mimeonly");
    ASSERT_TRUE(desktop::InstallApplication({"alpha", "Alpha", {"alpha", "%f"}, "", {"text/plain"}}));
    ASSERT_TRUE(desktop::InstallApplication({"beta", "Beta", {"beta", "%F"}, "", {"text/plain", "image/png"}}));
    ASSERT_TRUE(desktop::InstallApplication({"gamma", "Gamma", {"gamma"}, "", {"image/png"}}));
    // An entry in the system folder under a name the user's folder also has is shadowed.
    files::MakeFolders(folder / "system/applications");
    files::ReplaceFile(folder / "system/applications/alpha.desktop",
                       "[Desktop Entry]\nType=Application\nName=Old Alpha\nExec=old\nMimeType=text/plain;\n");
    files::ReplaceFile(folder / "system/applications/hidden.desktop",
                       "[Desktop Entry]\nType=Application\nName=Hidden\nExec=h\nHidden=true\nMimeType=text/plain;\n");

    auto names = [](const std::vector<desktop::InstalledApplication>& apps) {
        std::vector<std::string> out;
        for (const auto& a : apps) out.push_back(a.name);
        return out;
    };
    EXPECT_EQ(names(desktop::ApplicationsForMimeType("text/plain")), (std::vector<std::string>{"Alpha", "Beta"}));
    ASSERT_TRUE(desktop::SetDefaultApplication("text/plain", "beta"));
    EXPECT_EQ(names(desktop::ApplicationsForMimeType("text/plain")), (std::vector<std::string>{"Beta", "Alpha"}));
    // notes.txt is not created, so its type has to come from the name.
    EXPECT_EQ(desktop::MimeTypeOfFile(folder / "notes.txt"), "text/plain");
}

}  // namespace
