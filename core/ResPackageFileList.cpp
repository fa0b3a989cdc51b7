#include "core/ResPackageFileList.h"

#include "platform/fs.h"
#include "platform/text.h"

#include <algorithm>
#include <filesystem>

namespace fs = std::filesystem;

namespace {

bool EndsWith(const std::string& s, const std::string& suffix) {
    return s.size() >= suffix.size() && s.compare(s.size() - suffix.size(), suffix.size(), suffix) == 0;
}

}  // namespace

int ResPackageFileList::AddFolder(const std::string& folder) {
    // Listed in name order, so the same folder always gives the same package.
    std::vector<files::FolderEntry> entries;
    files::ListFolder(folder, entries);
    int added = 0;
    for (const char* extension : {".bmp", ".stl"}) {
        for (const files::FolderEntry& e : entries) {
            if (e.isFolder || !EndsWith(text::AsciiLower(e.name), extension)) continue;
            Insert(File{e.name, (fs::path(folder) / e.name).string()});
            ++added;
        }
    }
    return added;
}

void ResPackageFileList::Insert(File file) {
    // After every name that is equal without regard to case, as a sorted
    // list box places a new string.
    const std::string key = text::AsciiLower(file.name);
    const auto at = std::upper_bound(files_.begin(), files_.end(), key,
                                     [](const std::string& k, const File& f) { return k < text::AsciiLower(f.name); });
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
