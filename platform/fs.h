// Files and folders: the program's folders, Windows-style relative paths on
// native separators, names looked up without regard to case (case folders
// made on Windows mix upper and lower case), atomic replacement of files.
//
// The namespace is `files` rather than `fs` so that it never clashes with the
// common alias `namespace fs = std::filesystem`.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace files {

// The folder of the running executable, with a trailing "Debug" folder dropped
// (the old build layout put the program in Debug\ beside its resources).
std::string ProgramFolder();
// The same rule applied to a given executable path.
std::string ProgramFolderOf(std::string_view executablePath);

// base joined with a Windows-style relative path ("res\\toothres.tres",
// "\\Working Folder\\Std.Arch\\"): backslashes become '/', repeated
// separators collapse, a trailing separator is kept.
std::string JoinPath(std::string_view base, std::string_view windowsRelative);

// The path with each component matched against the existing names of its
// folder: an exact match first, else the one name that equals it ignoring
// ASCII case. Components that match nothing are kept as given.
std::string ResolveCase(std::string_view path);

// JoinPath, then ResolveCase.
std::string FindPath(std::string_view base, std::string_view windowsRelative);

// True when the relative path stays inside its folder: not absolute, no drive
// letter, no ".." component. Paths from files, packages and command lines
// are checked with this before they are joined.
bool IsContainedRelativePath(std::string_view windowsRelative);

struct FolderEntry {
    std::string name;
    bool isFolder = false;
    std::uint64_t size = 0;
};
// The entries of a folder, "." and ".." left out by name, sorted by name.
// False when the folder cannot be read.
bool ListFolder(std::string_view folder, std::vector<FolderEntry>& entries);

bool Exists(std::string_view path);
bool IsFolder(std::string_view path);
// Creates the folder and its missing parents; true when it exists afterwards.
bool MakeFolders(std::string_view folder);

// Reads a whole file; false (with *error) when it cannot be read.
bool ReadFile(std::string_view path, std::string& bytes, std::string* error = nullptr);
// Starts reading the files on a thread of their own. The first ReadFile of
// one of them afterwards (by any spelling of its path) takes the bytes read,
// waiting for them if need be, when the file is still the one that was read
// (same file, size and time of change); else it reads the file anew.
void PrefetchFiles(std::vector<std::string> paths);
// Waits for the prefetch and lets go of the bytes no read has taken.
void DropPrefetchedFiles();
// Replaces the file atomically: writes a temporary file in the same folder,
// flushes it to disk and renames it over the target. On failure the old file
// is untouched, the temporary removed, and *error says why.
bool ReplaceFile(std::string_view path, std::string_view bytes, std::string* error = nullptr);

// The user's desktop folder.
std::string DesktopFolder();

// The XDG base folders (the variable when set to an absolute path, else the
// usual folder under $HOME).
std::string XdgConfigHome();
std::string XdgDataHome();
std::string XdgStateHome();

// The user's data folder for this program ($XDG_DATA_HOME/malvora).
std::string UserDataFolder();

// The folder that stands for a hard-coded drive path of the old Windows
// program ("D:\\toothdata\\" or "D:\\ptNormals.txt"): the root is
// $MALVORA_DRIVES_DIR, else UserDataFolder()/drives; the drive letter becomes
// a lower-case folder below it, the rest is joined with JoinPath. A path with
// ".." components is refused (empty result). Folders are not created.
std::string MappedDrivePath(std::string_view windowsAbsolute);

// The folder for logs: $MALVORA_LOG_DIR, else $XDG_STATE_HOME/malvora
// (~/.local/state/malvora). Not created.
std::string LogFolder();

}  // namespace files
