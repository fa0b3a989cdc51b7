/*
 * Installs a package: RunUnbundlex hands it to LoadPackage, which reads the table and lets
 * ExtractPackage put the entries in place. Two archive entries go to a temporary folder instead
 * and are unpacked by the external rar program. The program update among them holds another
 * package, which a second RxFilesPackage installs into the main program's folder once that program
 * has closed. isUpdateContainer_ marks this inner run and keeps it from unpacking archives in
 * turn. The package file is deleted only after the whole installation succeeded.
 */
#include "tools/unbundlex/RxFilesPackage.h"

#include "core/Registry.h"
#include "core/VexalinRegEditInfo.h"
#include "platform/fs.h"
#include "platform/TempFolder.h"
#include "platform/process.h"
#include "platform/ui.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <filesystem>
#include <sys/stat.h>
#include <unistd.h>

namespace {

constexpr const char* kCaption = "Unbundlex";
constexpr const char* kToothData = "toothData.rar";
constexpr const char* kProgramUpdate = "progUpd.rar";
constexpr const char* kUpdateContainer = "progUpd";
constexpr const char* kLumarethKey = "Software\\Lumareth\\AppInfo\\";

void Tell(const std::string& text) { MessageBox(nullptr, text, kCaption, MB_OK); }

// An empty folder stays empty, since a slash added to it would mean the root.
std::string WithSlash(const std::string& folder) {
    return folder.empty() || folder.back() == '/' ? folder : folder + "/";
}

// "dir/x" gives "dir", "x" gives "." and "/x" gives "/"; the special case for position 0 keeps the
// root from becoming an empty string.
std::string FolderOf(const std::string& path) {
    const auto slash = path.find_last_of('/');
    return slash == std::string::npos ? std::string(".") : path.substr(0, slash == 0 ? 1 : slash);
}

std::string NameOf(const std::string& path) {
    const auto slash = path.find_last_of('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

// Reads at explicit offsets, so the position of the package descriptor neither matters nor
// changes. Returns false if the package ends before `size` bytes; a size of zero or less copies
// nothing and succeeds.
bool CopyRange(int from, std::int64_t offset, std::int64_t size, int to) {
    std::vector<char> buffer(64 * 1024);
    while (size > 0) {
        const ssize_t n = pread(from, buffer.data(),
                                static_cast<std::size_t>(std::min<std::int64_t>(size, buffer.size())), offset);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        // write may accept fewer bytes than offered, so the rest is offered again until the block
        // is out.
        for (ssize_t done = 0; done < n;) {
            const ssize_t w = write(to, buffer.data() + done, static_cast<std::size_t>(n - done));
            if (w < 0 && errno == EINTR) continue;
            if (w <= 0) return false;
            done += w;
        }
        offset += n;
        size -= n;
    }
    return true;
}

}  // namespace

// One entry on its way in: its temporary file, and where the old file was put.
struct RxFilesPackage::Written {
    std::string target;
    std::string temp;
    std::string backup;  // empty: there was no old file
    // Tells undo where the new file is: under `target` when true, still under `temp` when false.
    bool renamed = false;
};

RxFilesPackage::RxFilesPackage() = default;

RxFilesPackage::~RxFilesPackage() = default;

// Any type other than the English edition gets the Lumareth key. OtherAppInfoKeyFor mirrors this
// choice, so the two together cover both keys for each type.
const char* RxFilesPackage::AppInfoKeyFor(int type) {
    return type == package::PackageTypeEnglishEdition ? VexalinRegEditInfo::kAppInfoKey : kLumarethKey;
}

const char* RxFilesPackage::OtherAppInfoKeyFor(int type) {
    return type == package::PackageTypeEnglishEdition ? kLumarethKey : VexalinRegEditInfo::kAppInfoKey;
}

// Gives an empty string when the key is missing, which InstallUpdate takes as "try the other key"
// and then as "not installed".
std::string RxFilesPackage::ReadAppPath(const char* key) {
    std::string appPath;
    CRegistry reg(HKEY_LOCAL_MACHINE);
    if (reg.VerifyKey(HKEY_LOCAL_MACHINE, key)) {
        reg.Open(HKEY_LOCAL_MACHINE, key);
        reg.ReadString("AppPath", appPath);
        reg.Close();
    }
    return appPath;
}

void RxFilesPackage::Trace(const std::string& a, const std::string& b) {
    // Flushed at once, so the line is visible while the archiver runs or the main program is being
    // waited for.
    if (trace_) *trace_ << a << "  " << b << "\n" << std::flush;
}

// `baseFolder` receives the plain entries and is where rar is looked for, while the tooth data
// archive is unpacked beside the package itself. Returns true only if the entries and the archives
// among them were all dealt with successfully.
bool RxFilesPackage::LoadPackage(const std::string& packagePath, const std::string& baseFolder) {
    baseFolder_ = baseFolder;
    packageFolder_ = FolderOf(packagePath);
    // The table and the data are read through one descriptor, so the package
    // checked is the package installed.
    const int fd = open(packagePath.c_str(), O_RDONLY | O_CLOEXEC);
    package::PackageTable table;
    std::string error = "cannot open the file";
    // When the open fails, the table is not read and `error` keeps its initial text for the
    // message.
    const bool sound = fd >= 0 && package::ReadTableFrom(fd, table, &error);
    if (!sound) {
        if (fd >= 0) close(fd);
        Tell("安装包无法安装: " + packagePath + "\n" + error);
        return false;
    }
    Trace(packageFolder_, NameOf(packagePath));
    folderPaths_.clear();
    fileNames_.clear();
    entrySizes_.clear();
    for (const package::PackageEntry& e : table.entries) {
        folderPaths_.push_back(e.FolderPath);
        fileNames_.push_back(e.FileName);
        entrySizes_.push_back(e.FileSize);
    }

    // The archives a generator's package carries are only needed until they
    // are unpacked: they go to a folder of their own, removed when done.
    if (!isUpdateContainer_) {
        work_ = std::make_unique<files::TempFolder>("unbundlex");
        if (!work_->IsValid()) {
            close(fd);
            Tell("无法建立临时文件夹\n" + work_->error());
            work_.reset();
            return false;
        }
    }
    // Runs parallel to table.entries. An entry that was passed over stays false, so no archive is
    // looked for that was never written.
    std::vector<bool> installed;
    const bool written = ExtractPackage(table, fd, installed);
    close(fd);
    bool complete = written;
    if (written && !isUpdateContainer_) {
        for (std::size_t i = 0; i < table.entries.size(); ++i) {
            if (!installed[i]) continue;
            const std::string& name = table.entries[i].FileName;
            const std::string archive = WithSlash(work_->path()) + name;
            if (name == kToothData) {
                // The call stands to the left of &&, so it runs even if an earlier archive failed,
                // while `complete` stays false from then on.
                complete = RunArchiver(archive, packageFolder_) && complete;
            } else if (name == kProgramUpdate) {
                complete = InstallUpdate(table.type, archive) && complete;
            }
        }
    }
    // Not earlier, because the archives and the inner package unpacked from them lie in this
    // folder.
    work_.reset();
    return complete;
}

bool RxFilesPackage::IsArchiveEntry(const std::string& name) const {
    return !isUpdateContainer_ && (name == kToothData || name == kProgramUpdate);
}

// Works in two phases. First each entry is copied to a temporary file beside its target, then the
// files are swapped in by renaming. Running out of space during the copying therefore leaves the
// old files as they were, and a failed rename is rolled back.
bool RxFilesPackage::ExtractPackage(const package::PackageTable& table, int packageFd, std::vector<bool>& installed) {
    installed.assign(table.entries.size(), false);
    std::vector<Written> written;
    auto undo = [&] {
        // Back to the old files, newest first.
        for (auto it = written.rbegin(); it != written.rend(); ++it) {
            // A renamed file is replaced by its backup, or deleted when there was no old file. One
            // not yet renamed loses its temporary file, and the backup, if the old file had
            // already been moved aside, returns to its place.
            if (it->renamed) {
                if (it->backup.empty()) unlink(it->target.c_str());
                else std::rename(it->backup.c_str(), it->target.c_str());
            } else {
                unlink(it->temp.c_str());
                if (!it->backup.empty()) std::rename(it->backup.c_str(), it->target.c_str());
            }
        }
    };

    for (std::size_t i = 0; i < table.entries.size(); ++i) {
        const package::PackageEntry& e = table.entries[i];
        std::string folder;
        if (IsArchiveEntry(e.FileName)) {
            // work_ exists here: IsArchiveEntry is false for the update container, the one case in
            // which LoadPackage creates no temporary folder.
            folder = WithSlash(work_->path());
        } else {
            folder = baseFolder_;
            if (e.FolderPath != package::kRootFolder) folder = files::JoinPath(WithSlash(folder), e.FolderPath);
            folder = WithSlash(folder);
        }
        targetPath_ = folder + e.FileName;
        Trace(folder, e.FileName);
        // No name (the generator could not read its source), a missing folder
        // or a folder in the file's place: the entry is passed over.
        if (e.FileName.empty() || !files::IsFolder(folder) || files::IsFolder(targetPath_)) continue;
        Written w{targetPath_, targetPath_ + ".XXXXXX", {}, false};
        const int out = mkostemp(w.temp.data(), O_CLOEXEC);
        if (out < 0) {
            undo();
            Tell("无法写入 " + targetPath_);
            return false;
        }
        // Recorded before the copying starts, so that undo also removes a partly written file.
        written.push_back(w);
        bool ok = CopyRange(packageFd, e.DataOffset, e.FileSize, out);
        // In this and the next two lines the call comes before `&& ok`, so the steps run even
        // after a failure; otherwise the descriptor could stay open.
        ok = fchmod(out, 0644) == 0 && ok;
        ok = fsync(out) == 0 && ok;
        ok = close(out) == 0 && ok;
        if (!ok) {
            undo();
            Tell("无法写入 " + targetPath_);
            return false;
        }
        installed[i] = true;
    }

    for (Written& w : written) {
        struct stat st {};
        // lstat also finds a symbolic link whose destination is missing, so the link itself is
        // moved aside like any old file.
        if (lstat(w.target.c_str(), &st) == 0) {
            std::string backup = w.temp + ".old";
            // RENAME_NOREPLACE makes the call fail, instead of overwriting, if something already
            // has the backup's name.
            if (renameat2(AT_FDCWD, w.target.c_str(), AT_FDCWD, backup.c_str(), RENAME_NOREPLACE) != 0) {
                undo();
                Tell("无法替换 " + w.target);
                return false;
            }
            // Set only after the move succeeded, so undo does not try to restore a backup that was
            // never made.
            w.backup = backup;
        }
        if (std::rename(w.temp.c_str(), w.target.c_str()) != 0) {
            undo();
            Tell("无法替换 " + w.target);
            return false;
        }
        w.renamed = true;
    }
    // The old files are kept until every new one is in place, since undo needs them up to that
    // point.
    for (const Written& w : written)
        if (!w.backup.empty()) unlink(w.backup.c_str());
    return true;
}

bool RxFilesPackage::RunArchiver(const std::string& archive, const std::string& destination) {
    const std::string rar = WithSlash(baseFolder_) + "rar";
    const std::vector<std::string> argv{rar, "x", "-o+", archive, destination};
    std::string error;
    const int code = process::Run(argv, {}, &error);
    if (NameOf(archive) == kToothData) {
        // The parameter text: the command line after the program's name.
        const std::string line = process::BuildCommandLine(rar, {argv.begin() + 1, argv.end()});
        // The search starts at index 1 to skip an opening quote, and the text after the next quote
        // is traced. If there is none, npos + 1 wraps to 0 and the whole line is traced.
        Trace(rar, line.substr(line.find('"', 1) + 1));
    }
    if (code != 0) {
        Tell("无法解压 " + archive + (error.empty() ? std::string() : "\n" + error));
        return false;
    }
    return true;
}

// The archive is unpacked before the main program is asked to close, so a damaged update does not
// interrupt the user's work.
bool RxFilesPackage::InstallUpdate(int type, const std::string& archive) {
    // The main program writes AppPath under its own key only; a package made
    // for the other edition (the generator's default) still finds it there.
    std::string appPath = ReadAppPath(AppInfoKeyFor(type));
    if (appPath.empty()) appPath = ReadAppPath(OtherAppInfoKeyFor(type));
    if (appPath.empty()) {
        MessageBox(nullptr, "Vexalin程序已经损坏，建议重新安装程序!", "警告", MB_OK);
        return false;
    }
    const std::string folder = FolderOf(archive);
    if (!RunArchiver(archive, folder)) return false;
    if (!CloseMainProgram()) return false;
    RxFilesPackage update;
    // Must be set before LoadPackage, which otherwise would treat the inner package as an outer
    // one and create another temporary folder.
    update.isUpdateContainer_ = true;
    update.trace_ = trace_;
    return update.LoadPackage(WithSlash(folder) + kUpdateContainer, appPath);
}

bool RxFilesPackage::CloseMainProgram() {
    // The mutex is kept after the first success, so a further call returns at once.
    if (mainProgramMutex_) return true;
    LONG lastError = ERROR_SUCCESS;
    mainProgramMutex_ = ipc::NamedMutex::Create(kMutexName, true, &lastError);
    if (!mainProgramMutex_) {
        Tell("无法确认Vexalin程序已经关闭, 没有安装更新");
        return false;
    }
    if (lastError == ERROR_ALREADY_EXISTS) {
        // The main program runs: ask it to close and wait until it has ended.
        ipc::SendMessageToWindow(kMainWindowTitle, WM_CLOSE, 0, 0);
        // Any other result drops the mutex, so a later call starts afresh, and the update is not
        // installed.
        if (mainProgramMutex_->Wait(INFINITE) != WAIT_OBJECT_0) {
            mainProgramMutex_.reset();
            Tell("无法确认Vexalin程序已经关闭, 没有安装更新");
            return false;
        }
    }
    // Held until the installer ends: a main program started meanwhile finds it taken.
    return true;
}

int RunUnbundlex(const std::string& packagePathArg, const std::string& ownFolder, std::ostream& trace) {
    std::error_code ec;
    // Made absolute because the package's folder is derived from it and passed to the archiver as
    // a destination; a bare name would give just ".".
    const std::string packagePath = std::filesystem::absolute(packagePathArg, ec).lexically_normal().string();
    trace << ownFolder << "  " << NameOf(packagePath) << "\n" << std::flush;
    RxFilesPackage installer;
    installer.SetTrace(&trace);
    // On failure the package is kept, so the installation can be repeated with the same file.
    if (!installer.LoadPackage(packagePath, ownFolder)) {
        Tell("安装没有完成, 安装包保留在 " + packagePath);
        return 1;
    }
    if (std::remove(packagePath.c_str()) != 0) return 1;
    return 0;
}
