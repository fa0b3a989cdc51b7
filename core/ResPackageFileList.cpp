#include "core/ResPackageFileList.h"

#include <algorithm>
#include <filesystem>
#include <system_error>

namespace fs = std::filesystem;

namespace {

std::string Lower(std::string s) {
    for (char& c : s)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c + 32);
    return s;
}

bool EndsWith(const std::string& s, const std::string& suffix) {
    return s.size() >= suffix.size() && s.compare(s.size() - suffix.size(), suffix.size(), suffix) == 0;
}

}  // namespace

int ResPackageFileList::AddFolder(const std::string& folder) {
    std::vector<std::string> names;
    std::error_code ec;
    fs::directory_iterator it(folder, ec), end;
    for (; !ec && it != end; it.increment(ec)) {
        std::error_code typeEc;
        if (it->is_regular_file(typeEc)) names.push_back(it->path().filename().string());
    }
    std::sort(names.begin(), names.end());  // the same package from the same folder
    int added = 0;
    for (const char* extension : {".bmp", ".stl"}) {
        for (const std::string& name : names) {
            if (!EndsWith(Lower(name), extension)) continue;
            Insert(File{name, (fs::path(folder) / name).string()});
            ++added;
        }
    }
    return added;
}

void ResPackageFileList::Insert(File file) {
    // After every name that is equal without regard to case, as a sorted
    // list box places a new string.
    const std::string key = Lower(file.name);
    const auto at = std::upper_bound(files_.begin(), files_.end(), key,
                                     [](const std::string& k, const File& f) { return k < Lower(f.name); });
    files_.insert(at, std::move(file));
}

std::vector<std::string> ResPackageFileList::Names() const {
    std::vector<std::string> names;
    for (const File& f : files_) names.push_back(f.name);
    return names;
}

std::vector<std::string> ResPackageFileList::Paths() const {
    std::vector<std::string> paths;
    for (const File& f : files_) paths.push_back(f.path);
    return paths;
}
