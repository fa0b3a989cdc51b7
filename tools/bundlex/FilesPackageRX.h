// The package writer of the generator: one object writes one or more
// packages whose files are all read below the same source folder.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

class FilesPackageRX {
public:
    // Packages not sent to the desktop folder go to outputFolder.
    FilesPackageRX(const std::string& sourceFolder, const std::string& outputFolder);
    virtual ~FilesPackageRX();

    // Writes a package of `count` entries: entry i is the file names[i] below
    // the source folder (a path relative to it; the entry keeps its last
    // component as the file name), to be installed into folders[i]. The
    // package is outputName in the desktop folder (registry DeskTopPath of
    // Lumareth's AppInfo key, else the desktop the system names, made when
    // missing) or in the output folder. A source that cannot be opened
    // becomes an entry without name or bytes, with a message. More than 20
    // entries, a folder or name that does not fit its field or GBK, or a
    // source that changes while it is packed are refused with a message. The
    // file is written under a temporary name and renamed; false (no package,
    // nothing of it left, and a message naming its path and the reason) on
    // any failure.
    bool WritePackage(int type, const std::vector<std::string>& names, const std::vector<std::string>& folders,
                      int count, const std::string& outputName, bool toDesktop);

    // The path of the last package written (or attempted).
    const std::string& PackagePath() const { return packagePath_; }
    const std::vector<std::int32_t>& EntrySizes() const { return entrySizes_; }
    const std::string& SourceFolder() const { return sourceFolder_; }
    const std::string& OutputFolder() const { return outputFolder_; }

    // The desktop folder packages are sent to: DeskTopPath when set, else
    // the one the system names (files::DesktopFolder).
    static std::string DesktopFolder();

private:
    std::vector<std::int32_t> entrySizes_;
    std::string outputFolder_;
    std::string sourceFolder_;
    std::string packagePath_;
};
