/*
 * Registers the program's file types with the system and keeps a few of its settings in the
 * registry. Registration writes the application key and the class entries for two file extensions,
 * then declares the same two types to the desktop through MIME types. The setters and getters at
 * the end share one machine-wide key and differ in the value name they pass on. Registry failures
 * are not reported to callers; desktop registration returns a result and an error text.
 */
#include "core/VexalinRegEditInfo.h"

#include "core/Registry.h"
#include "platform/desktop.h"
#include "platform/fs.h"

namespace VexalinRegEditInfo {
namespace {

// These names tie each file type to its application and default handler below, so every step must
// use the same constant.
constexpr const char* kThdatMime = "application/x-malvora-toothdata";
constexpr const char* kQzMime = "application/x-malvora-package";

// Creates and opens a key, writes its string values, closes it; a key that
// cannot be created or opened is passed over.
void WriteKey(HKEY root, const std::string& key, std::initializer_list<std::pair<const char*, std::string>> values) {
    CRegistry reg(root);
    if (!reg.CreateKey(root, key) || !reg.Open(root, key)) return;
    for (const auto& [name, data] : values) reg.WriteString(name, data);
    reg.Close();
}

// Creates the key when needed, so a setting can be stored before RegisterApp has run. Failure to
// create it is silent.
void SetValue(const char* name, const std::string& data) {
    CRegistry reg(HKEY_LOCAL_MACHINE);
    if (!reg.CreateKey(HKEY_LOCAL_MACHINE, kAppInfoKey)) return;
    reg.WriteString(name, data);
    reg.Close();
}

// Without the key the output keeps what the caller put in it, so callers should preset a fallback.
void GetValue(const char* name, std::string& out) {
    CRegistry reg(HKEY_LOCAL_MACHINE);
    if (!reg.VerifyKey(HKEY_LOCAL_MACHINE, kAppInfoKey)) return;
    reg.ReadString(name, out);
    reg.Close();
}

}  // namespace

void RegisterApp(const std::string& programFolder, const std::string& caseFolder) {
    const std::string& f = programFolder;
    // The suffix selects the first icon in the file, in the Windows path-and-index notation.
    const std::string icon = f + "\\res\\Malvora.ico,0";
    // Overwrites the values kept by SetLastOpenDataPath and SetToothDataForOpen, so registering
    // again discards what they had stored.
    WriteKey(HKEY_LOCAL_MACHINE, kAppInfoKey,
             {{"AppPath", f}, {"LastOpenDataPath", caseFolder}, {"toothdataForOpen", std::string()}});
    // Windows goes from the extension to the class named here, then looks up that class's icon and
    // open command. The class name must therefore match in all three keys.
    WriteKey(HKEY_CLASSES_ROOT, ".qz\\", {{"", "QZFile"}});
    WriteKey(HKEY_CLASSES_ROOT, "QZFile\\DefaultIcon\\", {{"", icon}});
    // Both parts are quoted so that paths with spaces stay whole: with f = C:\My App the command
    // is "C:\My App\Unbundlex.exe" "%1", where Windows puts the opened file for %1.
    WriteKey(HKEY_CLASSES_ROOT, "QZFile\\Shell\\Open\\command\\",
             {{"", "\"" + f + "\\Unbundlex.exe" + "\" \"%1\""}});
    WriteKey(HKEY_CLASSES_ROOT, ".thdat\\", {{"", "toothdataFile"}});
    WriteKey(HKEY_CLASSES_ROOT, "toothdataFile\\DefaultIcon\\", {{"", icon}});
    WriteKey(HKEY_CLASSES_ROOT, "toothdataFile\\Shell\\Open\\command\\",
             {{"", "\"" + f + "\\Malvora.exe" + "\" \"%1\""}});
    RegisterDesktopFileTypes(programFolder);
}

// Types come first, then the applications that name them, then the defaults that name both. The
// first failure skips the remaining steps, but nothing already installed is taken back.
bool RegisterDesktopFileTypes(const std::string& programFolder, std::string* error) {
    const std::string icon = files::JoinPath(programFolder, "res\\Malvora.ico");
    bool ok = desktop::InstallMimeTypes("malvora",
                                        {{kThdatMime, "Malvora tooth data", "*.thdat"},
                                         {kQzMime, "Malvora package", "*.qz"}},
                                        error);
    ok = ok && desktop::InstallApplication({"malvora", "Malvora", {files::JoinPath(programFolder, "Malvora"), "%f"},
                                            icon, {kThdatMime}},
                                           error);
    ok = ok && desktop::InstallApplication({"malvora-unbundlex", "Unbundlex",
                                            {files::JoinPath(programFolder, "Unbundlex"), "%f"}, icon, {kQzMime}},
                                           error);
    ok = ok && desktop::SetDefaultApplication(kThdatMime, "malvora", error);
    ok = ok && desktop::SetDefaultApplication(kQzMime, "malvora-unbundlex", error);
    // Refreshed once, after all the entries are in place, and not after a failure.
    if (ok) desktop::RefreshDatabases();
    return ok;
}

// The value names must match those in the getters and in RegisterApp, since the name is the sole
// link between writing and reading a setting.
void SetLastOpenDataPath(const std::string& folder) { SetValue("LastOpenDataPath", folder); }
void SetToothDataForOpen(const std::string& commandLine) { SetValue("toothdataForOpen", commandLine); }
void GetLastOpenDataPath(std::string& out) { GetValue("LastOpenDataPath", out); }
void GetToothDataForOpen(std::string& out) { GetValue("toothdataForOpen", out); }
// RegisterApp does not write this value, so registering again leaves it as SetMakerPage stored it.
void GetMakerPage(std::string& out) { GetValue("MakerPage", out); }
void SetMakerPage(const std::string& address) { SetValue("MakerPage", address); }

}  // namespace VexalinRegEditInfo
