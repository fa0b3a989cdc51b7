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
