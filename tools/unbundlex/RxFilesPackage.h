// The package reader of the installer: checks a whole package first, writes
// its entries below a base folder, then acts on the archives a generator's
// package carries (the tooth data and the program update).
#pragma once

#include "platform/TempFolder.h"
#include "platform/ipc.h"
#include "tools/bundlex/PackageFile.h"

#include <cstdint>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

class RxFilesPackage {
public:
    RxFilesPackage();
    virtual ~RxFilesPackage();  // gives up the main program's mutex when it took it

    // Installs the package below baseFolder. A package whose table is not
    // sound is refused whole (message, nothing written). Every entry is
    // written to a temporary file beside its target; only when all were
    // written are they renamed in, the old files kept aside until every rename
    // succeeded and put back otherwise. An entry without a name, or whose
    // folder does not exist, is skipped. The archives "toothData.rar" and
    // "progUpd.rar" are written to a private temporary folder instead, removed
    // when the call ends: the tooth data is unpacked into the package's
    // folder, the program update installed below AppPath. True when
    // everything was installed.
    bool LoadPackage(const std::string& packagePath, const std::string& baseFolder);

    // Where trace lines go (none when null).
    void SetTrace(std::ostream* trace) { trace_ = trace; }

    const std::string& TargetPath() const { return targetPath_; }
    const std::vector<std::string>& FolderPaths() const { return folderPaths_; }
    const std::vector<std::string>& FileNames() const { return fileNames_; }
    const std::vector<std::int32_t>& EntrySizes() const { return entrySizes_; }
    const std::string& BaseFolder() const { return baseFolder_; }

    // The registry key whose AppPath names the main program's folder for a
    // package of that type.
    static const char* AppInfoKeyFor(int type);
    // The key looked at when that one has no AppPath.
    static const char* OtherAppInfoKeyFor(int type);
    // AppPath under the key of HKEY_LOCAL_MACHINE, or empty.
    static std::string ReadAppPath(const char* key);
    // The texts the main program is known by.
    static constexpr const char* kMutexName = "Vexaln";
    static constexpr const char* kMainWindowTitle = "Vexalin V3.5";

private:
    struct Written;
    // Writes the entries (all or nothing); false on failure.
    bool ExtractPackage(const package::PackageTable& table, int packageFd, std::vector<bool>& installed);
    // An archive of a generator's package, written to the temporary folder.
    bool IsArchiveEntry(const std::string& name) const;
    bool RunArchiver(const std::string& archive, const std::string& destination);
    bool InstallUpdate(int type, const std::string& archive);
    bool CloseMainProgram();
    void Trace(const std::string& a, const std::string& b);

    std::string targetPath_;
    std::vector<std::string> folderPaths_;
    std::vector<std::string> fileNames_;
    std::vector<std::int32_t> entrySizes_;
    std::string baseFolder_;
    std::string packageFolder_;
    // The update container is installed as plain files: nothing in it is run.
    bool isUpdateContainer_ = false;
    std::unique_ptr<files::TempFolder> work_;  // while a package is installed
    std::unique_ptr<ipc::NamedMutex> mainProgramMutex_;
    std::ostream* trace_ = nullptr;
};

// The installer's program: installs the package and deletes it when the
// installation was complete. Returns the exit code (0 when installed).
int RunUnbundlex(const std::string& packagePath, const std::string& ownFolder, std::ostream& trace);
