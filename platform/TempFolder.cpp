#include "platform/TempFolder.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <system_error>

namespace files {

TempFolder::TempFolder(std::string_view prefix) {
    std::error_code ec;
    std::filesystem::path base = std::filesystem::temp_directory_path(ec);
    if (ec) base = "/tmp";
    std::string pattern = (base / (std::string(prefix) + "-XXXXXX")).string();
    // mkdtemp makes the folder with mode 0700 and a name nobody could have guessed.
    if (mkdtemp(pattern.data())) {
        path_ = pattern;
    } else {
        error_ = std::string(std::strerror(errno)) + ": " + pattern;
    }
}

TempFolder::~TempFolder() {
    if (path_.empty()) return;
    // remove_all does not follow links: only what lies in the folder goes.
    std::error_code ec;
    std::filesystem::remove_all(path_, ec);
}

}  // namespace files
