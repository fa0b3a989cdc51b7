// The files chosen for a resource package: BMP and STL files gathered from
// folders, kept in file-name order without regard to case. Each entry keeps
// its name and full path together, so a package entry is always named after
// its own file.
#pragma once

#include <string>
#include <vector>

class ResPackageFileList {
public:
    struct File {
        std::string name;  // the bare file name
        std::string path;  // folder and file name
    };

    ResPackageFileList() = default;
    virtual ~ResPackageFileList() = default;

    // Adds the folder's .bmp files, then its .stl files (any case of the
    // extension); files listed before are added again. Returns how many
    // were added (0 also for a folder that cannot be listed).
    int AddFolder(const std::string& folder);

    const std::vector<File>& Files() const { return files_; }
    std::vector<std::string> Names() const;
    std::vector<std::string> Paths() const;
    bool IsEmpty() const { return files_.empty(); }

private:
    void Insert(File file);

    std::vector<File> files_;
};
