/*
 * Packs files and folders into ZIP archives and unpacks several archive formats through
 * libarchive. RunRarCommand checks the arguments and hands over to Add or Extract. Add first
 * collects the complete list of items, then streams them into a temporary file that takes the
 * archive's name once it has been closed without error. Extract reads the archive twice:
 * CheckEntries goes through the entries without writing, and a second pass unpacks them, with
 * SafeName deciding on names in both. Helpers report a failure to err and return false or null,
 * which the commands turn into exit status 1.
 */
#include "tools/rar/RarCommand.h"

#include "platform/fs.h"

#include <archive.h>
#include <archive_entry.h>

#include <algorithm>
#include <cerrno>
#include <clocale>
#include <cstring>
#include <fcntl.h>
#include <locale.h>
#include <memory>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Serves both as the copy buffer of WriteItem and as the block size for reading archives.
constexpr std::size_t kChunk = 64 * 1024;

// Archive names are UTF-8: libarchive converts names through the thread's
// character type locale, so the command runs under a UTF-8 one.
class Utf8Locale {
public:
    Utf8Locale() {
        // newlocale gives a null handle when the system has no C.UTF-8 locale. The thread then
        // keeps its own locale, and the destructor has nothing to undo.
        locale_ = newlocale(LC_CTYPE_MASK, "C.UTF-8", static_cast<locale_t>(0));
        if (locale_) old_ = uselocale(locale_);
    }
    ~Utf8Locale() {
        if (!locale_) return;
        // The old locale must be back in use before this one is freed, because freeing a locale
        // that a thread still uses is undefined.
        uselocale(old_);
        freelocale(locale_);
    }
    // A copy would restore and free the same locale a second time.
    Utf8Locale(const Utf8Locale&) = delete;
    Utf8Locale& operator=(const Utf8Locale&) = delete;

private:
    locale_t locale_ = static_cast<locale_t>(0);
    locale_t old_ = static_cast<locale_t>(0);
};

struct ReadCloser {
    void operator()(archive* a) const { archive_read_free(a); }
};
// Freeing a writer that is still open closes it too, but an error from that close goes unseen. The
// normal paths therefore call archive_write_close themselves and check it.
struct WriteCloser {
    void operator()(archive* a) const { archive_write_free(a); }
};
using Reader = std::unique_ptr<archive, ReadCloser>;
using Writer = std::unique_ptr<archive, WriteCloser>;

// libarchive returns null when it has no message, and a std::string must not be built from null.
std::string ErrorOf(archive* a) {
    const char* s = archive_error_string(a);
    return s ? s : "unknown archive error";
}

// Keeps a lone "/" but turns "cases/" into "cases"; without this LastComponent would find an empty
// name after the final slash.
std::string StripTrailingSeparators(std::string path) {
    while (path.size() > 1 && path.back() == '/') path.pop_back();
    return path;
}

std::string LastComponent(const std::string& path) {
    const auto slash = path.find_last_of('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

// ---- a -------------------------------------------------------------------

struct Item {
    std::string source;  // path on disk
    std::string name;    // name in the archive
    bool folder = false;
};

// Collects the folder's contents depth first, in name order, so archives of
// equal folders are equal.
bool CollectFolder(const std::string& folder, const std::string& name, std::vector<Item>& items,
                   std::ostream& err) {
    std::vector<files::FolderEntry> entries;
    if (!files::ListFolder(folder, entries)) {
        err << "rar: cannot read folder " << folder << "\n";
        return false;
    }
    for (const files::FolderEntry& e : entries) {
        const std::string path = folder + "/" + e.name;
        struct stat st {};
        // lstat looks at a link itself, so a symbolic link ends in the refusal below. Following
        // links could lead out of the folder or round in a circle.
        if (lstat(path.c_str(), &st) != 0) {
            err << "rar: cannot read " << path << ": " << std::strerror(errno) << "\n";
            return false;
        }
        if (S_ISDIR(st.st_mode)) {
            // The folder goes into the list ahead of its contents, so its entry also precedes them
            // in the archive.
            items.push_back({path, name + "/" + e.name, true});
            if (!CollectFolder(path, name + "/" + e.name, items, err)) return false;
        } else if (S_ISREG(st.st_mode)) {
            items.push_back({path, name + "/" + e.name, false});
        } else {
            err << "rar: " << path << " is neither a file nor a folder\n";
            return false;
        }
    }
    return true;
}

// Writes the header and, for a file, exactly as many bytes as the header announces. The file is
// examined again here because Item carries only names.
bool WriteItem(archive* zip, const Item& item, std::ostream& err) {
    struct stat st {};
    if (stat(item.source.c_str(), &st) != 0) {
        err << "rar: cannot read " << item.source << ": " << std::strerror(errno) << "\n";
        return false;
    }
    std::unique_ptr<archive_entry, decltype(&archive_entry_free)> entry(archive_entry_new(), archive_entry_free);
    archive_entry_set_pathname_utf8(entry.get(), item.name.c_str());
    archive_entry_set_mtime(entry.get(), st.st_mtime, 0);
    if (item.folder) {
        archive_entry_set_filetype(entry.get(), AE_IFDIR);
        archive_entry_set_perm(entry.get(), 0755);
    } else {
        archive_entry_set_filetype(entry.get(), AE_IFREG);
        // Permissions are reduced to two forms: any execute bit gives 0755, so 0700 becomes 0755
        // and 0600 becomes 0644.
        archive_entry_set_perm(entry.get(), (st.st_mode & 0111) ? 0755 : 0644);
        archive_entry_set_size(entry.get(), st.st_size);
    }
    if (archive_write_header(zip, entry.get()) != ARCHIVE_OK) {
        err << "rar: cannot store " << item.name << ": " << ErrorOf(zip) << "\n";
        return false;
    }
    if (item.folder) return true;
    const int fd = open(item.source.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        err << "rar: cannot open " << item.source << ": " << std::strerror(errno) << "\n";
        return false;
    }
    std::vector<char> buffer(kChunk);
    // Counts down from the size stored in the header. Bytes appended to the file meanwhile are
    // left out, while a file that ends early is an error. An empty file skips the loop.
    off_t left = st.st_size;
    bool ok = true;
    while (ok && left > 0) {
        // Never asks for more than is left: a file of 150000 bytes is read as 65536, 65536 and
        // 18928, provided each read is filled.
        const ssize_t n = read(fd, buffer.data(), static_cast<std::size_t>(std::min<off_t>(left, kChunk)));
        if (n < 0 && errno == EINTR) continue;
        // Zero means the file ended before its announced size, and it is handled like a read
        // error.
        if (n <= 0) {
            err << "rar: " << item.source << " changed while it was read\n";
            ok = false;
            break;
        }
        if (archive_write_data(zip, buffer.data(), static_cast<std::size_t>(n)) != n) {
            err << "rar: cannot store " << item.name << ": " << ErrorOf(zip) << "\n";
            ok = false;
        }
        left -= n;
    }
    close(fd);
    return ok;
}

// SOURCE itself may be a symbolic link, since stat follows it; links found inside a folder are
// refused by CollectFolder.
int Add(const std::string& archiveArg, const std::string& sourceArg, std::ostream& err) {
    const std::string archivePath = RarArchiveName(archiveArg);
    const std::string source = StripTrailingSeparators(sourceArg);
    struct stat st {};
    if (source.empty() || stat(source.c_str(), &st) != 0) {
        err << "rar: cannot find " << sourceArg << "\n";
        return 1;
    }
    std::vector<Item> items;
    const std::string top = LastComponent(source);
    if (S_ISDIR(st.st_mode)) {
        // These would give the entries no usable top folder. For "/" the last component is empty,
        // because nothing follows the slash.
        if (top.empty() || top == "/" || top == "." || top == "..") {
            err << "rar: cannot name the folder " << sourceArg << " in an archive\n";
            return 1;
        }
        items.push_back({source, top, true});
        if (!CollectFolder(source, top, items, err)) return 1;
    } else if (S_ISREG(st.st_mode)) {
        items.push_back({source, top, false});
    } else {
        err << "rar: " << sourceArg << " is neither a file nor a folder\n";
        return 1;
    }

    // The temporary file lies beside the archive, so the final rename stays within one file system
    // and replaces the old archive in one step. It is created after the items were collected, so
    // it cannot become one of them when the archive lies inside SOURCE.
    std::string temp = archivePath + ".XXXXXX";
    const int fd = mkostemp(temp.data(), O_CLOEXEC);
    if (fd < 0) {
        err << "rar: cannot create " << archivePath << ": " << std::strerror(errno) << "\n";
        return 1;
    }
    bool ok = true;
    {
        // The inner block ends the writer's life before the descriptor is synced and closed below.
        Writer zip(archive_write_new());
        archive_write_set_format_zip(zip.get());
        archive_write_zip_set_compression_deflate(zip.get());
        archive_write_set_option(zip.get(), "zip", "hdrcharset", "UTF-8");
        if (archive_write_open_fd(zip.get(), fd) != ARCHIVE_OK) {
            err << "rar: cannot write " << archivePath << ": " << ErrorOf(zip.get()) << "\n";
            ok = false;
        }
        for (const Item& item : items) {
            if (!ok) break;
            ok = WriteItem(zip.get(), item, err);
        }
        // Closing writes the ZIP directory at the end of the archive, so it can fail although
        // every item was stored. It also runs after an earlier failure, where the test of `ok`
        // prevents a second message.
        if (archive_write_close(zip.get()) != ARCHIVE_OK && ok) {
            err << "rar: cannot write " << archivePath << ": " << ErrorOf(zip.get()) << "\n";
            ok = false;
        }
    }
    // The data is flushed to disk before the rename, so the final name is not given to an archive
    // that is still partly in memory.
    if (ok && fsync(fd) != 0) ok = false;
    if (close(fd) != 0) ok = false;
    if (ok) {
        // mkostemp creates the file with mode 0600, which would leave the archive readable by its
        // owner alone.
        chmod(temp.c_str(), 0644);
        if (rename(temp.c_str(), archivePath.c_str()) != 0) {
            err << "rar: cannot write " << archivePath << ": " << std::strerror(errno) << "\n";
            ok = false;
        }
    }
    // Failures after the temporary file was created meet here. An archive already present under
    // the final name has not been touched.
    if (!ok) {
        unlink(temp.c_str());
        return 1;
    }
    return 0;
}

// ---- x -------------------------------------------------------------------

Reader OpenForReading(const std::string& path, std::ostream& err) {
    // The format is recognised from the content and not from the name, so a ZIP archive that Add
    // stored as ".rar" opens as well.
    Reader a(archive_read_new());
    archive_read_support_filter_all(a.get());
    archive_read_support_format_zip(a.get());
    archive_read_support_format_rar(a.get());
    archive_read_support_format_rar5(a.get());
    archive_read_support_format_7zip(a.get());
    if (archive_read_open_filename(a.get(), path.c_str(), kChunk) != ARCHIVE_OK) {
        err << "rar: cannot read " << path << ": " << ErrorOf(a.get()) << "\n";
        return nullptr;
    }
    return a;
}

// The entry's name with "\" as a separator and a leading "./" dropped;
// empty when it may not be unpacked (absolute, drive letter, "..").
std::string SafeName(archive_entry* entry) {
    // The UTF-8 form is null when the stored name cannot be converted; the unconverted name is
    // then tried.
    const char* raw = archive_entry_pathname_utf8(entry);
    if (!raw) raw = archive_entry_pathname(entry);
    if (!raw) return {};
    std::string name(raw);
    // Done before the containment check, so that "..\x" is judged as "../x".
    std::replace(name.begin(), name.end(), '\\', '/');
    while (name.size() >= 2 && name.compare(0, 2, "./") == 0) name.erase(0, 2);
    if (name.empty() || !files::IsContainedRelativePath(name)) return {};
    return name;
}

// Checks every entry before anything is written.
bool CheckEntries(const std::string& path, std::ostream& err) {
    Reader a = OpenForReading(path, err);
    if (!a) return false;
    archive_entry* entry = nullptr;
    int r;
    // ARCHIVE_WARN still delivers a usable entry. The loop ends on the end of the archive or on an
    // error, which the test of r after the loop tells apart.
    while ((r = archive_read_next_header(a.get(), &entry)) == ARCHIVE_OK || r == ARCHIVE_WARN) {
        const char* shown = archive_entry_pathname(entry);
        const std::string label = shown ? shown : "(unnamed)";
        if (SafeName(entry).empty()) {
            err << "rar: refused: " << label << " lies outside the destination\n";
            return false;
        }
        const mode_t type = archive_entry_filetype(entry);
        // The link fields are tested besides the type because a hard link can carry the type of a
        // regular file.
        if ((type != AE_IFREG && type != AE_IFDIR) || archive_entry_hardlink(entry) ||
            archive_entry_symlink(entry)) {
            err << "rar: refused: " << label << " is neither a file nor a folder\n";
            return false;
        }
        if (archive_entry_is_encrypted(entry)) {
            err << "rar: refused: " << label << " is encrypted\n";
            return false;
        }
        if (archive_read_data_skip(a.get()) != ARCHIVE_OK) {
            err << "rar: damaged archive " << path << ": " << ErrorOf(a.get()) << "\n";
            return false;
        }
    }
    if (r != ARCHIVE_EOF) {
        err << "rar: damaged archive " << path << ": " << ErrorOf(a.get()) << "\n";
        return false;
    }
    return true;
}

// Runs in the destination folder (archive_write_disk refuses absolute
// names), and goes back to the old current folder afterwards.
class InFolder {
public:
    // Keeps the old folder as an open descriptor, so the way back does not depend on its path. If
    // that open fails, chdir is not attempted and ok() is false.
    explicit InFolder(const std::string& folder) {
        old_ = open(".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        ok_ = old_ >= 0 && chdir(folder.c_str()) == 0;
    }
    ~InFolder() {
        if (old_ < 0) return;
        [[maybe_unused]] const int r = fchdir(old_);
        close(old_);
    }
    InFolder(const InFolder&) = delete;
    InFolder& operator=(const InFolder&) = delete;
    bool ok() const { return ok_; }

private:
    int old_ = -1;
    bool ok_ = false;
};

// Stops at the first failure and returns 1; entries finished before that stay in the destination.
int Extract(const std::string& archivePath, const std::string& destArg, std::ostream& err) {
    if (!CheckEntries(archivePath, err)) return 1;
    // The archive is opened before the current folder changes: its name may be relative.
    Reader a = OpenForReading(archivePath, err);
    if (!a) return 1;
    const std::string dest = destArg.empty() ? std::string(".") : destArg;
    if (!files::MakeFolders(dest)) {
        err << "rar: cannot create " << dest << "\n";
        return 1;
    }
    // Declared before `disk`, so on every return the disk writer is destroyed first, while the
    // destination is still the current folder. Its entry names are relative and depend on that.
    InFolder in(dest);
    if (!in.ok()) {
        err << "rar: cannot enter " << dest << "\n";
        return 1;
    }
    Writer disk(archive_write_disk_new());
    // The SECURE flags make libarchive itself refuse "..", absolute names and paths through
    // symbolic links, including links already present in the destination. SAFE_WRITES builds each
    // file under a temporary name and renames it into place.
    archive_write_disk_set_options(disk.get(), ARCHIVE_EXTRACT_SECURE_NODOTDOT | ARCHIVE_EXTRACT_SECURE_NOABSOLUTEPATHS |
                                                   ARCHIVE_EXTRACT_SECURE_SYMLINKS | ARCHIVE_EXTRACT_SAFE_WRITES);
    archive_entry* entry = nullptr;
    int r;
    while ((r = archive_read_next_header(a.get(), &entry)) == ARCHIVE_OK || r == ARCHIVE_WARN) {
        // Name and type are checked again because this is a new pass over the file, which may
        // differ from what CheckEntries saw.
        const std::string name = SafeName(entry);
        const bool folder = archive_entry_filetype(entry) == AE_IFDIR;
        if (name.empty() || (!folder && archive_entry_filetype(entry) != AE_IFREG)) {
            err << "rar: the archive changed while it was read\n";
            return 1;
        }
        // The cleaned name replaces the stored one, so an entry "a\b" is created as b inside the
        // folder a.
        archive_entry_set_pathname_utf8(entry, name.c_str());
        // Plain permissions only: no owner, no set-id or sticky bits.
        const mode_t perm = archive_entry_perm(entry);
        // A stored 04755 becomes 0755 and 0600 becomes 0644, the same two forms that WriteItem
        // stores.
        archive_entry_set_perm(entry, folder ? 0755 : ((perm & 0111) ? 0755 : 0644));
        if (archive_write_header(disk.get(), entry) != ARCHIVE_OK) {
            err << "rar: cannot write " << name << ": " << ErrorOf(disk.get()) << "\n";
            return 1;
        }
        const void* block = nullptr;
        size_t size = 0;
        la_int64_t offset = 0;
        int d;
        while ((d = archive_read_data_block(a.get(), &block, &size, &offset)) == ARCHIVE_OK) {
            // The offset travels with each block, so data after a gap in a sparse entry lands at
            // its proper place.
            if (archive_write_data_block(disk.get(), block, size, offset) != ARCHIVE_OK) {
                err << "rar: cannot write " << name << ": " << ErrorOf(disk.get()) << "\n";
                return 1;
            }
        }
        if (d != ARCHIVE_EOF) {
            err << "rar: damaged entry " << name << ": " << ErrorOf(a.get()) << "\n";
            return 1;
        }
        // Finishing the entry here ties a late write error to its name, instead of letting it
        // surface at the next header.
        if (archive_write_finish_entry(disk.get()) != ARCHIVE_OK) {
            err << "rar: cannot write " << name << ": " << ErrorOf(disk.get()) << "\n";
            return 1;
        }
    }
    if (r != ARCHIVE_EOF) {
        err << "rar: damaged archive " << archivePath << ": " << ErrorOf(a.get()) << "\n";
        return 1;
    }
    // Closing carries out work libarchive puts off to the end, such as final folder attributes, so
    // its result counts too.
    if (archive_write_close(disk.get()) != ARCHIVE_OK) {
        err << "rar: cannot finish " << dest << ": " << ErrorOf(disk.get()) << "\n";
        return 1;
    }
    return 0;
}

}  // namespace

// Looks for a dot in the last component alone: "v1.2/case" becomes "v1.2/case.rar", while
// "case.7z" stays as it is.
std::string RarArchiveName(const std::string& archive) {
    const std::string last = LastComponent(archive);
    return last.find('.') == std::string::npos ? archive + ".rar" : archive;
}

int RunRarCommand(const std::vector<std::string>& args, std::ostream& err) {
    // Set up before the dispatch, so names are converted under UTF-8 for the whole command. The
    // previous locale returns on exit.
    Utf8Locale utf8;
    if (args.size() == 4 && args[0] == "a" && args[1] == "-ep1" && !args[2].empty())
        return Add(args[2], args[3], err);
    if ((args.size() == 3 || args.size() == 4) && args[0] == "x" && args[1] == "-o+" && !args[2].empty())
        return Extract(args[2], args.size() == 4 ? args[3] : std::string(), err);
    err << "usage: rar a -ep1 ARCHIVE SOURCE\n"
           "       rar x -o+ ARCHIVE [DEST]\n";
    return 2;
}
