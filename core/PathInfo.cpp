#include "core/PathInfo.h"

#include "platform/fs.h"
#include "platform/text.h"

#include <algorithm>
#include <vector>

namespace {

bool IsDrivePath(const std::string& folder) {
    return folder.size() >= 2 && folder[1] == ':' &&
           ((folder[0] >= 'A' && folder[0] <= 'Z') || (folder[0] >= 'a' && folder[0] <= 'z'));
}

bool LessIgnoringCase(const std::string& a, const std::string& b) {
    const std::string la = text::AsciiLower(a), lb = text::AsciiLower(b);
    if (la != lb) return la < lb;
    return a < b;  // names differing only in case: a fixed order all the same
}

}  // namespace

std::string PathInfo::DefaultBaseFolder() { return files::MappedDrivePath("D:\\toothdata\\"); }

void PathInfo::SetBaseFolder(const std::string& folder) {
    // A drive path stands for its mapped local folder (empty, and then no
    // case paths, when it cannot be mapped).
    baseFolder_ = IsDrivePath(folder) ? files::MappedDrivePath(folder) : folder;
    if (!baseFolder_.empty() && baseFolder_.back() != '/') baseFolder_ += '/';
}

bool PathInfo::SetBarCode(const std::string& code) {
    barCode_ = code;
    return info_.Parse(code);
}

std::string PathInfo::GetCaseFolder() const {
    if (!Usable()) return std::string();
    return baseFolder_ + info_.GetCaseId();
}

// Case folders made on Windows may spell these names in other cases, so the
// existing spelling is looked up.
std::string PathInfo::GetDataFileName() {
    dataFileName_.clear();
    if (Usable()) {
        const std::string id = info_.GetCaseId();
        dataFileName_ = files::FindPath(baseFolder_, id + "\\toothdata(" + id + ").qzd");
    }
    return dataFileName_;
}

std::string PathInfo::GetPlanFolder() {
    planFolder_.clear();
    if (Usable()) {
        planFolder_ = files::FindPath(baseFolder_, info_.GetCaseId() + (info_.IsLowerJaw()
                                                                           ? "\\Working Folder\\Treatment\\DownArch\\"
                                                                           : "\\Working Folder\\Treatment\\UpArch\\"));
    }
    return planFolder_;
}

std::string PathInfo::GetFirstPlanFile() {
    firstPlanFile_.clear();
    const std::string folder = GetPlanFolder();
    std::vector<files::FolderEntry> entries;
    if (!folder.empty() && files::ListFolder(folder, entries)) {
        for (const files::FolderEntry& e : entries)
            if (!e.isFolder && (firstPlanFile_.empty() || LessIgnoringCase(e.name, firstPlanFile_)))
                firstPlanFile_ = e.name;
    }
    return firstPlanFile_;
}
