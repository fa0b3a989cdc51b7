/*
 * Registers file types and applications in the user's XDG folders and, the other way round, finds
 * which installed applications open a type and how to start them. Installing writes a MIME
 * package, a desktop entry and a line in mimeapps.list; RefreshDatabases belongs after the
 * installers, which don't run the update tools themselves. A lookup leads from a file's MIME type
 * through ApplicationsForMimeType to ExpandExec, which builds the argument list. Entry files are
 * read anew for each lookup, the user's folders before the system's, and that order decides which
 * entry wins.
 */
#include "platform/desktop.h"

#include "platform/fs.h"
#include "platform/process.h"

#include <QFile>
#include <QMimeDatabase>
#include <QMimeType>
#include <QStringList>
#include <QTextStream>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <set>

namespace desktop {
namespace {

// Works in one pass over the input, so the ampersands it writes are not escaped again. The single
// quote can stay as it is because the attributes are written in double quotes.
std::string XmlEscape(const std::string& s) {
    std::string out;
    for (char c : s) {
        switch (c) {
        case '&': out += "&amp;"; break;
        case '<': out += "&lt;"; break;
        case '>': out += "&gt;"; break;
        case '"': out += "&quot;"; break;
        default: out += c;
        }
    }
    return out;
}

// A string value of a desktop entry: backslash and line breaks escaped.
std::string EntryValue(const std::string& s) {
    std::string out;
    for (char c : s) {
        if (c == '\\') out += "\\\\";
        else if (c == '\n') out += "\\n";
        else if (c == '\r') out += "\\r";
        else if (c == '\t') out += "\\t";
        else out += c;
    }
    return out;
}

// The folder is made first, as a fresh account may lack it. The error pointer may be null.
bool WriteFileIn(const std::string& folder, const std::string& name, const std::string& content, std::string* error) {
    if (!files::MakeFolders(folder)) {
        if (error) *error = "cannot create " + folder;
        return false;
    }
    return files::ReplaceFile(folder + "/" + name, content, error);
}

}  // namespace

// The package names the file and its content is built from this call's types alone, so types has
// to hold the package's full set each time.
bool InstallMimeTypes(const std::string& package, const std::vector<MimeType>& types, std::string* error) {
    std::string xml = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
                      "<mime-info xmlns=\"http://www.freedesktop.org/standards/shared-mime-info\">\n";
    for (const MimeType& t : types) {
        xml += "  <mime-type type=\"" + XmlEscape(t.type) + "\">\n";
        xml += "    <comment>" + XmlEscape(t.comment) + "</comment>\n";
        xml += "    <glob pattern=\"" + XmlEscape(t.glob) + "\"/>\n";
        xml += "  </mime-type>\n";
    }
    xml += "</mime-info>\n";
    return WriteFileIn(files::XdgDataHome() + "/mime/packages", package + ".xml", xml, error);
}

// Each argument is quoted, needed or not, except a field code that stands alone: the launcher
// replaces that one, and it must not be inside quotes. The arguments /opt/a b, 50% and %f become
// "/opt/a b" "50%%" %f.
std::string ExecLine(const std::vector<std::string>& argv) {
    std::string line;
    for (const std::string& a : argv) {
        if (!line.empty()) line += ' ';
        if (a == "%f" || a == "%F" || a == "%u" || a == "%U") {
            line += a;
            continue;
        }
        // Inside double quotes, ", `, $ and \ take a backslash; a literal
        // percent sign is doubled.
        std::string q = "\"";
        for (char c : a) {
            if (c == '"' || c == '`' || c == '$' || c == '\\') q += '\\';
            if (c == '%') q += '%';
            q += c;
        }
        line += q + "\"";
    }
    return line;
}

bool InstallApplication(const ApplicationEntry& e, std::string* error) {
    std::string d = "[Desktop Entry]\nType=Application\nVersion=1.0\n";
    d += "Name=" + EntryValue(e.name) + "\n";
    // Two layers of escaping, in this order: ExecLine quotes for the command line, then EntryValue
    // escapes for the file. A dollar sign becomes \$ in the first and \\$ in the second.
    d += "Exec=" + EntryValue(ExecLine(e.exec)) + "\n";
    if (!e.icon.empty()) d += "Icon=" + EntryValue(e.icon) + "\n";
    d += "Terminal=false\nNoDisplay=false\n";
    if (!e.mimeTypes.empty()) {
        d += "MimeType=";
        for (const std::string& m : e.mimeTypes) d += m + ";";
        d += "\n";
    }
    return WriteFileIn(files::XdgDataHome() + "/applications", e.id + ".desktop", d, error);
}

// Edits the user's list line by line, so other sections, comments and the defaults of other types
// are written back as they were.
bool SetDefaultApplication(const std::string& mimeType, const std::string& id, std::string* error) {
    std::string folder = files::XdgConfigHome();
    std::string path = folder + "/mimeapps.list";
    std::string old;
    files::ReadFile(path, old);  // a missing file starts empty

    std::vector<std::string> lines;
    std::size_t pos = 0;
    while (pos < old.size()) {
        std::size_t end = old.find('\n', pos);
        if (end == std::string::npos) end = old.size();
        lines.push_back(old.substr(pos, end - pos));
        pos = end + 1;
    }
    const std::string entry = mimeType + "=" + id + ".desktop;";
    // The [Default Applications] section: replace the type's line, or add one
    // after the section's last line.
    std::size_t insertAt = lines.size();
    bool inSection = false, found = false, replaced = false;
    for (std::size_t i = 0; i < lines.size(); ++i) {
        const std::string& l = lines[i];
        if (!l.empty() && l.front() == '[') {
            // The next header ends the section. Stopping here keeps a line for the same type in a
            // later section, such as one of added associations, untouched.
            if (inSection) break;
            if (l == "[Default Applications]") {
                inSection = found = true;
                insertAt = i + 1;
            }
            continue;
        }
        if (!inSection) continue;
        // The equals sign is part of the comparison, so a type that is merely the start of a
        // longer one doesn't match. There is no break after a match: repeated lines for the type
        // are all replaced.
        if (l.compare(0, mimeType.size() + 1, mimeType + "=") == 0) {
            lines[i] = entry;
            replaced = true;
        }
        // Blank lines don't move the insertion point. With the header at 0, an entry at 1, a blank
        // at 2 and the next header at 3, the new line goes in at 2, ahead of the blank.
        if (!l.empty()) insertAt = i + 1;
    }
    if (!replaced) {
        if (!found) {
            // Sets the new section off with a blank line unless the file is empty or already ends
            // with one.
            if (!lines.empty() && !lines.back().empty()) lines.emplace_back();
            lines.emplace_back("[Default Applications]");
            lines.push_back(entry);
        } else {
            lines.insert(lines.begin() + static_cast<long>(insertAt), entry);
        }
    }
    // Each line gets a line break, also a last one that had none.
    std::string out;
    for (const auto& l : lines) out += l + "\n";
    return WriteFileIn(folder, "mimeapps.list", out, error);
}

// A tool that isn't installed is skipped, and the outcome of a run is not reported to the caller.
void RefreshDatabases() {
    std::string data = files::XdgDataHome();
    if (process::ProgramExists("update-mime-database")) process::Run({"update-mime-database", data + "/mime"});
    if (process::ProgramExists("update-desktop-database"))
        process::Run({"update-desktop-database", data + "/applications"});
}

}  // namespace desktop

// ---- looking up installed applications ---------------------------------------------------

namespace desktop {
namespace {

// The groups of an ini-style file: group -> key -> value (unescaped later).
using IniGroups = std::map<std::string, std::map<std::string, std::string>>;

// A file that can't be opened gives no groups, just like an empty one, so callers only have to
// check whether their group is there.
IniGroups ReadIni(const std::string& path) {
    IniGroups groups;
    QFile f(QString::fromStdString(path));
    if (!f.open(QIODevice::ReadOnly | QIODevice::Text)) return groups;
    std::string group;
    while (!f.atEnd()) {
        std::string line = f.readLine().toStdString();
        while (!line.empty() && (line.back() == '\n' || line.back() == '\r')) line.pop_back();
        if (line.empty() || line[0] == '#') continue;
        if (line.front() == '[' && line.back() == ']') {
            group = line.substr(1, line.size() - 2);
            continue;
        }
        // Only the first equals sign splits, so values may contain more: "Exec=env A=1 app" has
        // the key Exec and the value "env A=1 app".
        const size_t eq = line.find('=');
        if (eq == std::string::npos) continue;
        std::string key = line.substr(0, eq), value = line.substr(eq + 1);
        while (!key.empty() && key.back() == ' ') key.pop_back();
        while (!value.empty() && value.front() == ' ') value.erase(value.begin());
        groups[group].emplace(key, value);  // the first occurrence counts
    }
    return groups;
}

// Empty items are dropped, so the usual closing semicolon adds nothing: "a;;b;" gives a and b.
std::vector<std::string> SplitList(const std::string& s) {
    std::vector<std::string> out;
    size_t start = 0;
    while (start < s.size()) {
        size_t end = s.find(';', start);
        if (end == std::string::npos) end = s.size();
        if (end > start) out.push_back(s.substr(start, end - start));
        start = end + 1;
    }
    return out;
}

// A string value: \s \n \t \r \\ escapes.
std::string Unescape(const std::string& s) {
    std::string out;
    // An unknown escape loses its backslash and keeps its character, which also turns a doubled
    // backslash into one. A lone backslash at the end stays.
    for (size_t i = 0; i < s.size(); ++i) {
        if (s[i] != '\\' || i + 1 == s.size()) {
            out += s[i];
            continue;
        }
        const char c = s[++i];
        out += c == 's' ? ' ' : c == 'n' ? '\n' : c == 't' ? '\t' : c == 'r' ? '\r' : c;
    }
    return out;
}

// The user's folder comes first, and callers rely on that order for precedence. Empty and relative
// entries of the variable are left out.
std::vector<std::string> DataFolders() {
    std::vector<std::string> folders{files::XdgDataHome()};
    const char* dirs = std::getenv("XDG_DATA_DIRS");
    std::string list = dirs && *dirs ? dirs : "/usr/local/share:/usr/share";
    size_t start = 0;
    while (start <= list.size()) {
        size_t end = list.find(':', start);
        if (end == std::string::npos) end = list.size();
        std::string d = list.substr(start, end - start);
        if (!d.empty() && d[0] == '/') folders.push_back(d);
        start = end + 1;
    }
    return folders;
}

// Every application entry by desktop file id; the first folder holding an id wins.
std::map<std::string, InstalledApplication> AllApplications() {
    std::map<std::string, InstalledApplication> apps;
    std::set<std::string> seen;
    for (const std::string& data : DataFolders()) {
        const std::filesystem::path root = std::filesystem::path(data) / "applications";
        std::error_code ec;
        if (!std::filesystem::is_directory(root, ec)) continue;
        // The error code keeps the walk from throwing: a folder that can't be listed ends the walk
        // of this root, and the next root is still read.
        for (auto it = std::filesystem::recursive_directory_iterator(root, ec);
             !ec && it != std::filesystem::recursive_directory_iterator(); it.increment(ec)) {
            const std::filesystem::path& p = it->path();
            if (p.extension() != ".desktop" || !it->is_regular_file(ec)) continue;
            std::string id = std::filesystem::relative(p, root, ec).string();
            id.resize(id.size() - 8);
            // The id includes the subfolders: kde/foo.desktop becomes kde-foo, once the 8
            // characters of the extension are cut off.
            std::replace(id.begin(), id.end(), '/', '-');
            // The id is taken before the entry is judged. An entry with Hidden=true in the user's
            // folder therefore also hides the system's entry of the same id.
            if (!seen.insert(id).second) continue;
            IniGroups ini = ReadIni(p.string());
            auto g = ini.find("Desktop Entry");
            if (g == ini.end()) continue;
            auto& e = g->second;
            // A missing key reads as empty text, so a missing Exec and an empty one are turned
            // down alike.
            auto get = [&](const char* key) {
                auto v = e.find(key);
                return v == e.end() ? std::string() : v->second;
            };
            if (get("Type") != "Application" || get("Hidden") == "true" || get("Exec").empty()) continue;
            InstalledApplication app;
            app.id = id;
            app.name = Unescape(get("Name"));
            // Unlike the name, the command line is kept as it is in the file; SplitExecLine takes
            // it apart later.
            app.exec = get("Exec");
            app.mimeTypes = SplitList(get("MimeType"));
            apps.emplace(id, std::move(app));
        }
    }
    return apps;
}

// Default application ids for a type from the mimeapps.list files, in order.
std::vector<std::string> DefaultIds(const std::string& mimeType) {
    // The user's own list comes first, so its choices precede those found in the data folders.
    std::vector<std::string> lists{files::XdgConfigHome() + "/mimeapps.list"};
    for (const std::string& data : DataFolders()) lists.push_back(data + "/applications/mimeapps.list");
    std::vector<std::string> ids;
    for (const std::string& list : lists) {
        IniGroups ini = ReadIni(list);
        auto g = ini.find("Default Applications");
        if (g == ini.end()) continue;
        auto v = g->second.find(mimeType);
        if (v == g->second.end()) continue;
        for (std::string id : SplitList(v->second)) {
            // The lists name files while AllApplications keys its map without the extension, so it
            // has to go before the two can be matched.
            if (id.size() > 8 && id.compare(id.size() - 8, 8, ".desktop") == 0) id.resize(id.size() - 8);
            ids.push_back(id);
        }
    }
    return ids;
}

}  // namespace

std::string MimeTypeOfFile(const std::string& path) {
    static const QMimeDatabase db;
    return db.mimeTypeForFile(QString::fromStdString(path)).name().toStdString();
}

// The result is in order of preference. The defaults for the type and then for its ancestors come
// first, followed by the other applications that declare one of these types. An unknown type is
// still looked up under its own name.
std::vector<InstalledApplication> ApplicationsForMimeType(const std::string& mimeType) {
    static const QMimeDatabase db;
    std::vector<std::string> types{mimeType};
    const QMimeType t = db.mimeTypeForName(QString::fromStdString(mimeType));
    if (t.isValid()) {
        // The name differs when the caller passed an alias. Both are searched, since an entry may
        // list either one.
        if (t.name().toStdString() != mimeType) types.push_back(t.name().toStdString());
        for (const QString& parent : t.allAncestors()) types.push_back(parent.toStdString());
    }
    std::map<std::string, InstalledApplication> all = AllApplications();
    std::vector<InstalledApplication> out;
    std::set<std::string> taken;
    // Ignores ids that aren't installed and those already taken, so an application stays at its
    // first, most preferred place.
    auto take = [&](const std::string& id) {
        auto it = all.find(id);
        if (it != all.end() && taken.insert(id).second) out.push_back(it->second);
    };
    for (const std::string& type : types)
        for (const std::string& id : DefaultIds(type)) {
            // A default counts only if the application itself declares the type; a list may name
            // one that doesn't.
            auto it = all.find(id);
            if (it != all.end() && std::find(it->second.mimeTypes.begin(), it->second.mimeTypes.end(), type) !=
                                       it->second.mimeTypes.end())
                take(id);
        }
    // Types form the outer loop, so applications declaring the type itself precede those that only
    // declare an ancestor such as text/plain. Within one type they follow the map's order, by id.
    for (const std::string& type : types)
        for (const auto& [id, app] : all)
            if (std::find(app.mimeTypes.begin(), app.mimeTypes.end(), type) != app.mimeTypes.end()) take(id);
    return out;
}

// Splits at spaces and tabs outside double quotes; quotes may also start in the middle of an
// argument. The line --title="My File" %f gives two arguments, --title=My File and %f.
std::vector<std::string> SplitExecLine(const std::string& exec) {
    std::vector<std::string> args;
    std::string current;
    bool inArg = false, quoted = false;
    for (size_t i = 0; i < exec.size(); ++i) {
        const char c = exec[i];
        if (quoted) {
            if (c == '"') {
                quoted = false;
            } else if (c == '\\' && i + 1 < exec.size() && std::string("\"`$\\").find(exec[i + 1]) != std::string::npos) {
                current += exec[++i];
            } else {
                current += c;
            }
        } else if (c == ' ' || c == '\t') {
            if (inArg) args.push_back(current);
            current.clear();
            inArg = false;
        } else if (c == '"') {
            // Marking the argument as begun here lets an empty pair of quotes count as an
            // argument, although no character is added.
            quoted = inArg = true;
        } else {
            // The string-level escape of a backslash leaves "\\" in the value.
            if (c == '\\' && i + 1 < exec.size() && exec[i + 1] == '\\') ++i;
            current += c;
            inArg = true;
        }
    }
    // An unclosed quote makes the whole line invalid. The empty list makes ExpandExec return an
    // empty one too, so nothing is started from a half-read command.
    if (quoted) return {};
    if (inArg) args.push_back(current);
    return args;
}

// Field codes are replaced after the splitting, so spaces in a file's path or in the application's
// name never break an argument in two.
std::vector<std::string> ExpandExec(const InstalledApplication& app, const std::vector<std::string>& files) {
    const std::vector<std::string> tokens = SplitExecLine(app.exec);
    std::vector<std::string> argv;
    bool fileCode = false;
    for (const std::string& token : tokens) {
        if (token == "%f" || token == "%u") {
            fileCode = true;
            // These codes take one file: of several, only the first is passed on. Without files
            // the argument disappears instead of becoming empty.
            if (!files.empty()) argv.push_back(files.front());
            continue;
        }
        if (token == "%F" || token == "%U") {
            fileCode = true;
            argv.insert(argv.end(), files.begin(), files.end());
            continue;
        }
        if (token == "%i") continue;
        std::string arg;
        // Codes inside a longer argument are replaced in place: with the name Editor, --name=%c
        // becomes --name=Editor, and 100%% becomes 100%. A percent sign at the very end stays.
        for (size_t i = 0; i < token.size(); ++i) {
            if (token[i] != '%' || i + 1 == token.size()) {
                arg += token[i];
                continue;
            }
            const char code = token[++i];
            if (code == '%') arg += '%';
            else if (code == 'c') arg += app.name;
            else if (code == 'f' || code == 'u') {
                fileCode = true;
                if (!files.empty()) arg += files.front();
            }
            // Every other field code expands to nothing.
        }
        // An argument that was written as an empty pair of quotes has size 0, so it is not dropped
        // here.
        if (arg.empty() && token.size() == 2 && token[0] == '%') continue;  // a field code alone
        argv.push_back(arg);
    }
    // Has to come before the files are added, or a command line that came to nothing would make
    // the first file the program to run.
    if (argv.empty()) return {};
    // A command line without a file code still gets the files, at its end. If a code was there,
    // they are already in place and adding them would pass them twice.
    if (!fileCode) argv.insert(argv.end(), files.begin(), files.end());
    return argv;
}

}  // namespace desktop
