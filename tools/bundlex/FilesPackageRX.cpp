/*
 * Writes a package: a header, a table of fixed-size entries, then the bytes of the sources in
 * table order. WritePackage checks the names, opens and measures the sources and builds the table
 * in memory before it creates a file. The data goes to a temporary file beside the target, renamed
 * into place only when complete, so a failed run leaves an earlier package as it was. Failures are
 * shown to the user and return false, but a source that cannot be opened is only reported and
 * keeps an empty entry.
 */
#include "tools/bundlex/FilesPackageRX.h"

#include "core/Registry.h"
#include "platform/fs.h"
#include "platform/ui.h"
#include "tools/bundlex/PackageFile.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <limits>
#include <utility>
#include <sys/stat.h>
#include <unistd.h>

namespace {

constexpr const char* kCaption = "Bundlex";
constexpr const char* kCannotCreate = "无法创建RX文件";
constexpr const char* kDesktopKey = "Software\\Lumareth\\AppInfo\\";

void Tell(const std::string& text) { MessageBox(nullptr, text, kCaption, MB_OK); }

// The package was not written: where it was to go and why.
void TellNotCreated(const std::string& path, const std::string& reason) {
    Tell(std::string(kCannotCreate) + "\n" + path + "\n" + reason);
}

std::string Reason(int error) { return std::strerror(error); }

std::string Join(const std::string& folder, const std::string& name) {
    if (folder.empty()) return name;
    return folder.back() == '/' ? folder + name : folder + "/" + name;
}

std::string LastComponent(const std::string& path) {
    const auto slash = path.find_last_of('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

class Fd {
public:
    explicit Fd(int fd = -1) : fd_(fd) {}
    ~Fd() {
        if (fd_ >= 0) close(fd_);
    }
    Fd(const Fd&) = delete;
    Fd& operator=(const Fd&) = delete;
    Fd(Fd&& o) noexcept : fd_(o.fd_) { o.fd_ = -1; }
    // Swapping leaves the old descriptor to the moved-from object, whose destructor closes it. In
    // "fd = Fd()" that is the temporary, so the close happens at the end of the statement.
    Fd& operator=(Fd&& o) noexcept {
        std::swap(fd_, o.fd_);
        return *this;
    }
    int get() const { return fd_; }
    int release() { return std::exchange(fd_, -1); }

private:
    int fd_;
};

// False with errno set when the bytes could not all be written.
bool WriteAll(int fd, const char* data, std::size_t size) {
    // write may take fewer bytes than asked: if 60 of 100 go out, the loop goes on with the last
    // 40. A result of 0 sets EIO, so it neither loops forever nor leaves errno without a reason.
    while (size > 0) {
        const ssize_t n = write(fd, data, size);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) return false;
        if (n == 0) {
            errno = EIO;
            return false;
        }
        data += n;
        size -= static_cast<std::size_t>(n);
    }
    return true;
}

enum class Copy { Done, SourceChanged, WriteFailed };

// Copies exactly `size` bytes of the source to the package and checks that
// the source still ends there.
Copy CopySource(int from, int to, std::int64_t size) {
    std::vector<char> buffer(64 * 1024);
    // A source of 150000 bytes is read as 65536, 65536 and 18928. An early end or a read error
    // counts as SourceChanged, because the size is already in the table and fewer bytes would
    // shift the entries behind it.
    while (size > 0) {
        const ssize_t n = read(from, buffer.data(), static_cast<std::size_t>(std::min<std::int64_t>(
                                                         size, static_cast<std::int64_t>(buffer.size()))));
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return Copy::SourceChanged;
        if (!WriteAll(to, buffer.data(), static_cast<std::size_t>(n))) return Copy::WriteFailed;
        size -= n;
    }
    // One more byte is asked for: only a clean end of file gives Done, while a source that has
    // grown since it was measured is refused.
    char extra;
    ssize_t n;
    while ((n = read(from, &extra, 1)) < 0 && errno == EINTR) {
    }
    return n == 0 ? Copy::Done : Copy::SourceChanged;
}

}  // namespace

FilesPackageRX::FilesPackageRX(const std::string& sourceFolder, const std::string& outputFolder)
    : outputFolder_(outputFolder), sourceFolder_(sourceFolder) {}

FilesPackageRX::~FilesPackageRX() = default;

std::string FilesPackageRX::DesktopFolder() {
    std::string folder;
    CRegistry reg(HKEY_LOCAL_MACHINE);
    if (reg.VerifyKey(HKEY_LOCAL_MACHINE, kDesktopKey)) {
        reg.Open(HKEY_LOCAL_MACHINE, kDesktopKey);
        reg.ReadString("DeskTopPath", folder);
        reg.Close();
    }
    // Nothing writes DeskTopPath: without it the user's desktop is meant.
    return folder.empty() ? files::DesktopFolder() : folder;
}

bool FilesPackageRX::WritePackage(int type, const std::vector<std::string>& names,
                                  const std::vector<std::string>& folders, int count,
                                  const std::string& outputName, bool toDesktop) {
    entrySizes_.clear();
    const std::string folder = toDesktop ? DesktopFolder() : outputFolder_;
    packagePath_ = Join(folder, outputName);
    // Must come before the loop, which indexes both lists up to count.
    if (count < 0 || count > static_cast<int>(names.size()) || count > static_cast<int>(folders.size())) {
        TellNotCreated(packagePath_, "the list of files is shorter than the count");
        return false;
    }
    if (count > package::kMaxEntries) {
        Tell("一个包最多" + std::to_string(package::kMaxEntries) + "个文件, 这里有" + std::to_string(count) + "个");
        return false;
    }

    // Every record is made before the file is touched: a refused name leaves no package.
    std::string table(package::kHeaderSize + static_cast<std::size_t>(package::kEntrySize) * count, '\0');
    package::EncodeHeader(type, count, table.data());
    std::vector<Fd> sources;
    for (int i = 0; i < count; ++i) {
        const std::string& name = names[static_cast<std::size_t>(i)];
        const std::string& entryFolder = folders[static_cast<std::size_t>(i)];
        std::string fileName = LastComponent(name);
        if (!package::IsPackageFolderPath(entryFolder) || !files::IsContainedRelativePath(name) ||
            !package::IsPlainName(fileName)) {
            Tell("不能打包的路径: " + entryFolder + " " + name);
            return false;
        }
        const std::string source = Join(sourceFolder_, name);
        // The source stays open until it is copied, so size and bytes come from the same file even
        // if the path is replaced meanwhile. For "sub/a.dll" that path is opened, but only "a.dll"
        // is stored as the name.
        Fd fd(open(source.c_str(), O_RDONLY | O_CLOEXEC));
        struct stat st {};
        std::int32_t size = 0;
        if (fd.get() >= 0 && fstat(fd.get(), &st) == 0 && S_ISREG(st.st_mode)) {
            // The entry holds the size as a signed 32-bit number, so 2147483647 bytes is the most
            // a source may have.
            if (st.st_size > std::numeric_limits<std::int32_t>::max()) {
                Tell("文件太大: " + source);
                return false;
            }
            size = static_cast<std::int32_t>(st.st_size);
        } else {
            // The entry stays, without name or bytes; the installer skips it.
            Tell(source);
            fd = Fd();
            fileName.clear();
        }
        char* record = table.data() + package::kHeaderSize + static_cast<std::ptrdiff_t>(package::kEntrySize) * i;
        if (!package::EncodeEntry(entryFolder, fileName, size, record)) {
            Tell("路径或文件名太长或含有无法保存的字符: " + entryFolder + " " + fileName);
            return false;
        }
        // Skipped sources are pushed too, with size 0 and an empty Fd, so that both vectors keep
        // the index of the table.
        entrySizes_.push_back(size);
        sources.push_back(std::move(fd));
    }

    // The system's desktop of a fresh account may not exist yet.
    struct stat st {};
    if (toDesktop && !folder.empty() && folder.front() == '/' && stat(folder.c_str(), &st) != 0 &&
        !files::MakeFolders(folder)) {
        TellNotCreated(packagePath_, "the folder " + folder + " cannot be made: " + Reason(errno));
        return false;
    }
    // Being in the target's folder, the temporary file can be renamed without crossing file
    // systems. mkostemp replaces the X's in place, so temp then holds the real name for rename and
    // unlink.
    std::string temp = packagePath_ + ".XXXXXX";
    Fd out(mkostemp(temp.data(), O_CLOEXEC));
    if (out.get() < 0) {
        TellNotCreated(packagePath_, Reason(errno));
        return false;
    }
    bool ok = WriteAll(out.get(), table.data(), table.size());
    // errno is saved at once, since later calls such as close and unlink may overwrite it before
    // it is reported.
    int error = ok ? 0 : errno;
    for (int i = 0; ok && i < count; ++i) {
        const Fd& fd = sources[static_cast<std::size_t>(i)];
        if (fd.get() < 0) continue;
        const Copy copied = CopySource(fd.get(), out.get(), entrySizes_[static_cast<std::size_t>(i)]);
        if (copied == Copy::SourceChanged) {
            Tell("文件在打包时被改变: " + Join(sourceFolder_, names[static_cast<std::size_t>(i)]));
            unlink(temp.c_str());
            return false;
        }
        if (copied == Copy::WriteFailed) {
            ok = false;
            error = errno;
        }
    }
    // mkostemp creates the file for its owner only, hence the fchmod. fsync comes before the
    // rename so that the final name does not appear ahead of its data. close can report a late
    // write error, and release keeps the destructor from closing the descriptor again.
    if (ok && (fchmod(out.get(), 0644) != 0 || fsync(out.get()) != 0 || close(out.release()) != 0)) {
        ok = false;
        error = errno;
    }
    if (ok && rename(temp.c_str(), packagePath_.c_str()) != 0) {
        ok = false;
        error = errno;
    }
    if (!ok) {
        unlink(temp.c_str());
        TellNotCreated(packagePath_, Reason(error));
        return false;
    }
    return true;
}
