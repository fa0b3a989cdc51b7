#include "core/PathInfo.h"

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <system_error>
#include <vector>

namespace fs = std::filesystem;

namespace {

bool IsDrivePath(const std::string& folder) {
    return folder.size() >= 2 && folder[1] == ':' &&
           ((folder[0] >= 'A' && folder[0] <= 'Z') || (folder[0] >= 'a' && folder[0] <= 'z'));
}

// The one drive folder of bar-code cases; any case of letters, with or
// without the trailing backslash.
bool IsToothDataDrivePath(std::string folder) {
    for (char& c : folder)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c + 32);
    return folder == "d:\\toothdata\\" || folder == "d:\\toothdata";
}

// Names of the plain files in a folder; "." and ".." are never listed.
std::vector<std::string> ListFileNames(const std::string& folder) {
    std::vector<std::string> names;
    std::error_code ec;
    fs::directory_iterator it(folder, ec), end;
    for (; !ec && it != end; it.increment(ec)) {
        const std::string name = it->path().filename().string();
        if (name == "." || name == "..") continue;
        std::error_code typeEc;
        if (it->is_directory(typeEc)) continue;
        names.push_back(name);
    }
    return names;
}

bool LessIgnoringCase(const std::string& a, const std::string& b) {
    const auto lower = [](unsigned char c) { return (c >= 'A' && c <= 'Z') ? c + 32 : c; };
    const std::size_t n = std::min(a.size(), b.size());
    for (std::size_t i = 0; i < n; ++i) {
        const int ca = lower(a[i]), cb = lower(b[i]);
        if (ca != cb) return ca < cb;
    }
    if (a.size() != b.size()) return a.size() < b.size();
    return a < b;  // names differing only in case: a fixed order all the same
}

}  // namespace

std::string PathInfo::DefaultBaseFolder() {
    std::string data;
    if (const char* xdg = std::getenv("XDG_DATA_HOME"); xdg && *xdg == '/') {
        data = xdg;
    } else if (const char* home = std::getenv("HOME"); home && *home) {
        data = std::string(home) + "/.local/share";
    } else {
        data = fs::temp_directory_path().string();
    }
    return data + "/Malvora/toothdata/";
}

void PathInfo::SetBaseFolder(const std::string& folder) {
    // Other drive paths have no local folder: no case paths are made then.
    baseFolder_ = IsToothDataDrivePath(folder) ? DefaultBaseFolder() : IsDrivePath(folder) ? std::string() : folder;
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

std::string PathInfo::GetDataFileName() {
    dataFileName_.clear();
    if (Usable()) {
        const std::string id = info_.GetCaseId();
        dataFileName_ = baseFolder_ + id + "/toothdata(" + id + ").qzd";
    }
    return dataFileName_;
}

std::string PathInfo::GetPlanFolder() {
    planFolder_.clear();
    if (Usable()) {
        planFolder_ = baseFolder_ + info_.GetCaseId() +
                      (info_.IsLowerJaw() ? "/Working Folder/Treatment/DownArch/"
                                          : "/Working Folder/Treatment/UpArch/");
    }
    return planFolder_;
}

std::string PathInfo::GetFirstPlanFile() {
    firstPlanFile_.clear();
    const std::string folder = GetPlanFolder();
    if (!folder.empty()) {
        std::vector<std::string> names = ListFileNames(folder);
        if (!names.empty()) firstPlanFile_ = *std::min_element(names.begin(), names.end(), LessIgnoringCase);
    }
    return firstPlanFile_;
}
