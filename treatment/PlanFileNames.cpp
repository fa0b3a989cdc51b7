#include "treatment/PlanFileNames.h"

#include "platform/fs.h"

namespace planfiles {

namespace {

bool EndsWith(const std::string& s, const std::string& tail) {
    return s.size() >= tail.size() && s.compare(s.size() - tail.size(), tail.size(), tail) == 0;
}

}  // namespace

int JawOfName(const std::string& name, bool olderSigns) {
    const std::size_t k = name.find('_');
    if (k == std::string::npos) return -1;
    const std::string head = name.substr(0, k);
    // The older signs were one double-byte character in the old code page:
    // the same two bytes the codes take, one character in UTF-8.
    if (EndsWith(head, "UJ") || (olderSigns && EndsWith(head, "上"))) return 0;
    if (EndsWith(head, "LJ") || (olderSigns && EndsWith(head, "下"))) return 1;
    return -1;
}

std::vector<std::string> ListJawPlans(const std::string& folder, int jaw, bool olderSigns) {
    std::vector<std::string> names;
    std::vector<files::FolderEntry> entries;
    if (!files::ListFolder(folder, entries)) return names;
    for (const files::FolderEntry& e : entries)
        if (!e.isFolder && JawOfName(e.name, olderSigns) == jaw) names.push_back(e.name);
    return names;
}

bool IsPlainName(const std::string& name) {
    if (name.empty() || name == "." || name == "..") return false;
    for (unsigned char c : name)
        if (c < 0x20 || c == 0x7f || c == '/' || c == '\\') return false;
    return true;
}

std::string JawFolder(const std::string& caseFolder, int jaw) {
    return files::FindPath(caseFolder, jaw == 0 ? "Working Folder\\Treatment\\UpArch" : "Working Folder\\Treatment\\DownArch");
}

}  // namespace planfiles
