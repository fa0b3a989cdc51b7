// A private temporary folder: made under $TMPDIR (else /tmp) readable by its
// owner only, and removed with everything in it when the object goes.
#pragma once

#include <string>
#include <string_view>

namespace files {

class TempFolder {
public:
    // prefix: the start of the folder's name, so a left-over one says whose it is.
    explicit TempFolder(std::string_view prefix);
    ~TempFolder();
    TempFolder(const TempFolder&) = delete;
    TempFolder& operator=(const TempFolder&) = delete;

    // False when the folder could not be made; path() is then empty.
    bool IsValid() const { return !path_.empty(); }
    // The folder, without a trailing separator.
    const std::string& path() const { return path_; }
    // The error text when the folder could not be made.
    const std::string& error() const { return error_; }

private:
    std::string path_;
    std::string error_;
};

}  // namespace files
