// The main program's registry values (HKEY_LOCAL_MACHINE
// "Software\quenlarith\AppInfo\") and the registration of its file types:
// ".thdat" opened by Malvora, ".qz" packages opened by Unbundlex.
#pragma once

#include <string>

namespace VexalinRegEditInfo {

// The key that holds AppPath, LastOpenDataPath, toothdataForOpen and MakerPage.
inline constexpr const char* kAppInfoKey = "Software\\quenlarith\\AppInfo\\";

// Writes AppPath (the program folder, without a trailing separator),
// LastOpenDataPath (the case folder) and an empty toothdataForOpen, and the
// file types under HKEY_CLASSES_ROOT. On the desktop it also installs the
// MIME types and application entries that make the file manager open a .thdat
// file with programFolder/Malvora and a .qz file with programFolder/Unbundlex.
// Keys that cannot be written are passed over; nothing is reported.
void RegisterApp(const std::string& programFolder, const std::string& caseFolder);

// Store a value under the AppInfo key (creating the key when it is missing).
void SetLastOpenDataPath(const std::string& folder);
void SetToothDataForOpen(const std::string& commandLine);

// Read a value into out; out keeps its contents when the key or value is missing.
void GetLastOpenDataPath(std::string& out);
void GetToothDataForOpen(std::string& out);
// The address the web link opens (value "MakerPage"); nothing installs it.
void GetMakerPage(std::string& out);
void SetMakerPage(const std::string& address);

// The desktop part of RegisterApp on its own.
bool RegisterDesktopFileTypes(const std::string& programFolder, std::string* error = nullptr);

}  // namespace VexalinRegEditInfo
