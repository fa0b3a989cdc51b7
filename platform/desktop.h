// Desktop integration on freedesktop.org desktops: MIME types for file name
// patterns, application entries, and the default application of a type, all
// in the user's folders ($XDG_DATA_HOME, $XDG_CONFIG_HOME), so that opening a
// file of the type in the file manager starts the program.
#pragma once

#include <string>
#include <vector>

namespace desktop {

struct MimeType {
    std::string type;     // e.g. "application/x-malvora-toothdata"
    std::string comment;  // shown by file managers
    std::string glob;     // e.g. "*.thdat"
};

// Writes $XDG_DATA_HOME/mime/packages/<package>.xml describing the types.
bool InstallMimeTypes(const std::string& package, const std::vector<MimeType>& types, std::string* error = nullptr);

struct ApplicationEntry {
    std::string id;                 // file name without ".desktop"
    std::string name;               // shown name
    std::vector<std::string> exec;  // argument vector; "%f" stands for the file opened
    std::string icon;               // icon path or name (optional)
    std::vector<std::string> mimeTypes;
};

// Writes $XDG_DATA_HOME/applications/<id>.desktop.
bool InstallApplication(const ApplicationEntry& entry, std::string* error = nullptr);

// The Exec value of an entry: each argument quoted and escaped as the
// desktop entry format requires ("%f" left as the field code).
std::string ExecLine(const std::vector<std::string>& argv);

// Makes <id>.desktop the default application of the MIME type in
// $XDG_CONFIG_HOME/mimeapps.list, keeping every other line of that file.
bool SetDefaultApplication(const std::string& mimeType, const std::string& id, std::string* error = nullptr);

// Rebuilds the user's MIME and application caches with update-mime-database
// and update-desktop-database when those programs are installed; waits for them.
void RefreshDatabases();

}  // namespace desktop

namespace desktop {

// An application entry found in the XDG application folders.
struct InstalledApplication {
    std::string id;                 // desktop file id, e.g. "org.example.Viewer"
    std::string name;               // Name of the entry
    std::string exec;               // the raw Exec value
    std::vector<std::string> mimeTypes;
};

// The MIME type of a file by name and contents ("application/octet-stream"
// when nothing better is known).
std::string MimeTypeOfFile(const std::string& path);

// Applications whose entry lists the type (or a type it inherits from), from
// $XDG_DATA_HOME and $XDG_DATA_DIRS, the user's first; the default
// application of mimeapps.list comes first. Hidden entries are left out.
std::vector<InstalledApplication> ApplicationsForMimeType(const std::string& mimeType);

// Splits an Exec value into arguments by the desktop entry quoting rules;
// empty when the value is malformed (an unclosed quote).
std::vector<std::string> SplitExecLine(const std::string& exec);

// The argument vector that opens the files with the entry: %f / %u give one
// file each (the first), %F / %U all of them, each file one argument; %c the
// name, %% a percent sign; other field codes are dropped. Files are appended
// when the value has no file field code. Empty for a malformed value.
std::vector<std::string> ExpandExec(const InstalledApplication& app, const std::vector<std::string>& files);

}  // namespace desktop
