/*
 * Checks what VexalinRegEditInfo stores by reading it back another way: registry values through
 * CRegistry, and the desktop's MIME and application files as raw text. The tests run in the user
 * folders of an IsolatedUserFolders, which has to be built before the first call that registers or
 * sets anything, since the paths read later hang from it. The first two tests follow one
 * RegisterApp call into the registry and into the desktop files, and the third sends strings
 * through the setters and getters. The assertions after the namespace are settled at compile time
 * and need no run.
 */
#include "core/VexalinRegEditInfo.h"

#include "core/Registry.h"
#include "platform/fs.h"
#include "platform/registry.h"
#include "support/TempEnv.h"

#include "core/OllPoints.h"

#include <gtest/gtest.h>

#include <type_traits>

namespace {

using testsupport::IsolatedUserFolders;

// The value starts as "<missing>", so a key that fails VerifyKey cannot pass for a value that is
// stored but empty, which the table below expects for toothdataForOpen.
std::string ReadValue(HKEY root, const std::string& key, const std::string& name) {
    CRegistry reg(root);
    std::string value = "<missing>";
    if (reg.VerifyKey(root, key)) reg.ReadString(name, value);
    return value;
}

std::string FileText(const std::string& path) {
    std::string s;
    files::ReadFile(path, s);
    return s;
}

TEST(ProgramRegistryValues, RegisterAppWritesTheWholeTable) {
    IsolatedUserFolders user;
    // The space in the folder makes the quotes round the program path matter: without them the
    // open command would split after "/opt/Mal".
    const std::string f = "/opt/Mal vora";
    VexalinRegEditInfo::RegisterApp(f, "/cases/1234");
    const std::string appInfo = "Software\\quenlarith\\AppInfo\\";
    // An empty name stands for a key's default value. Windows reads that value for the type an
    // extension belongs to, for the type's icon and for its open command, so ".qz" leads to
    // "QZFile" and from there to the command.
    const std::tuple<HKEY, std::string, std::string, std::string> table[] = {
        {HKEY_LOCAL_MACHINE, appInfo, "AppPath", f},
        {HKEY_LOCAL_MACHINE, appInfo, "LastOpenDataPath", "/cases/1234"},
        {HKEY_LOCAL_MACHINE, appInfo, "toothdataForOpen", ""},
        {HKEY_CLASSES_ROOT, ".qz\\", "", "QZFile"},
        {HKEY_CLASSES_ROOT, "QZFile\\DefaultIcon\\", "", f + "\\res\\Malvora.ico,0"},
        {HKEY_CLASSES_ROOT, "QZFile\\Shell\\Open\\command\\", "", "\"" + f + "\\Unbundlex.exe\" \"%1\""},
        {HKEY_CLASSES_ROOT, ".thdat\\", "", "toothdataFile"},
        {HKEY_CLASSES_ROOT, "toothdataFile\\DefaultIcon\\", "", f + "\\res\\Malvora.ico,0"},
        {HKEY_CLASSES_ROOT, "toothdataFile\\Shell\\Open\\command\\", "", "\"" + f + "\\Malvora.exe\" \"%1\""},
    };
    for (const auto& [root, key, name, data] : table) EXPECT_EQ(ReadValue(root, key, name), data) << key << name;

    // Registering again opens the existing keys and leaves the same values.
    const std::string before = FileText(registry::StorePath());
    VexalinRegEditInfo::RegisterApp(f, "/cases/1234");
    // The whole store is compared as text, so a second copy of a key or a new order of entries
    // would fail here too, not just a changed value.
    EXPECT_EQ(FileText(registry::StorePath()), before);
}

TEST(ProgramRegistryValues, RegisterAppMakesTheDesktopOpenBothFileTypes) {
    IsolatedUserFolders user;
    // The list starts with an entry and a second section of its own. The last check can then show
    // that registering adds its lines at the end of [Default Applications] and leaves the user's
    // other lines as they were.
    files::ReplaceFile(user / "config/mimeapps.list",
                       "[Default Applications]\ntext/plain=editor.desktop;\n\n[Added Associations]\nx/y=z.desktop;\n");
    VexalinRegEditInfo::RegisterApp("/opt/Mal vora", "");

    const std::string mime = FileText(user / "data/mime/packages/malvora.xml");
    EXPECT_NE(mime.find("<mime-type type=\"application/x-malvora-toothdata\">"), std::string::npos);
    EXPECT_NE(mime.find("<glob pattern=\"*.thdat\"/>"), std::string::npos);
    EXPECT_NE(mime.find("<glob pattern=\"*.qz\"/>"), std::string::npos);

    const std::string malvora = FileText(user / "data/applications/malvora.desktop");
    // The line breaks at both ends pin the whole line. %f is the desktop entry's code for one file
    // and takes the place of the registry command's "%1".
    EXPECT_NE(malvora.find("\nExec=\"/opt/Mal vora/Malvora\" %f\n"), std::string::npos) << malvora;
    EXPECT_NE(malvora.find("\nMimeType=application/x-malvora-toothdata;\n"), std::string::npos);
    const std::string unbundlex = FileText(user / "data/applications/malvora-unbundlex.desktop");
    EXPECT_NE(unbundlex.find("\nExec=\"/opt/Mal vora/Unbundlex\" %f\n"), std::string::npos) << unbundlex;
    EXPECT_NE(unbundlex.find("\nMimeType=application/x-malvora-package;\n"), std::string::npos);

    const std::string defaults = FileText(user / "config/mimeapps.list");
    EXPECT_EQ(defaults,
              "[Default Applications]\ntext/plain=editor.desktop;\n"
              "application/x-malvora-toothdata=malvora.desktop;\n"
              "application/x-malvora-package=malvora-unbundlex.desktop;\n\n"
              "[Added Associations]\nx/y=z.desktop;\n");
}

TEST(ProgramRegistryValues, SetCreatesTheKeyAndGetReadsAnyLength) {
    IsolatedUserFolders user;
    std::string out = "kept";
    VexalinRegEditInfo::GetToothDataForOpen(out);
    EXPECT_EQ(out, "kept");  // no key yet

    // This comes to 285 characters, so a read through a fixed buffer of 256 would come back cut
    // and fail the comparison.
    const std::string commandLine = "\"/opt/malvora/Malvora\" \"/data/" + std::string(240, 'c') + "/toothdata.dat\"";
    VexalinRegEditInfo::SetToothDataForOpen(commandLine);
    VexalinRegEditInfo::GetToothDataForOpen(out);
    EXPECT_EQ(out, commandLine);

    out = "kept";
    VexalinRegEditInfo::GetLastOpenDataPath(out);
    EXPECT_EQ(out, "kept");  // the key exists, the value not yet
    const std::string longFolder = "/cases/" + std::string(210, 'f');
    VexalinRegEditInfo::SetLastOpenDataPath(longFolder);
    VexalinRegEditInfo::GetLastOpenDataPath(out);
    EXPECT_EQ(out, longFolder);
}

}  // namespace

// A class without data or operations, kept for the set of classes: it is
// destroyed correctly through a pointer to it.
static_assert(std::has_virtual_destructor_v<OllPoints>);
static_assert(std::is_default_constructible_v<OllPoints>);
