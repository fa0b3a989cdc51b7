#include "platform/desktop.h"

#include "platform/fs.h"
#include "platform/process.h"

namespace desktop {
namespace {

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

bool WriteFileIn(const std::string& folder, const std::string& name, const std::string& content, std::string* error) {
    if (!files::MakeFolders(folder)) {
        if (error) *error = "cannot create " + folder;
        return false;
    }
    return files::ReplaceFile(folder + "/" + name, content, error);
}

}  // namespace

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
            if (inSection) break;
            if (l == "[Default Applications]") {
                inSection = found = true;
                insertAt = i + 1;
            }
            continue;
        }
        if (!inSection) continue;
        if (l.compare(0, mimeType.size() + 1, mimeType + "=") == 0) {
            lines[i] = entry;
            replaced = true;
        }
        if (!l.empty()) insertAt = i + 1;
    }
    if (!replaced) {
        if (!found) {
            if (!lines.empty() && !lines.back().empty()) lines.emplace_back();
            lines.emplace_back("[Default Applications]");
            lines.push_back(entry);
        } else {
            lines.insert(lines.begin() + static_cast<long>(insertAt), entry);
        }
    }
    std::string out;
    for (const auto& l : lines) out += l + "\n";
    return WriteFileIn(folder, "mimeapps.list", out, error);
}

void RefreshDatabases() {
    std::string data = files::XdgDataHome();
    if (process::ProgramExists("update-mime-database")) process::Run({"update-mime-database", data + "/mime"});
    if (process::ProgramExists("update-desktop-database"))
        process::Run({"update-desktop-database", data + "/applications"});
}

}  // namespace desktop
