/*
 * Joins and looks up paths, reads and atomically replaces whole files, and works out the user's
 * folders. Windows-style relative paths are split on both separators, rejoined with '/' and then
 * matched part by part against folder listings. Whole-file reads first ask a process-wide
 * prefetch, whose worker thread fills its entries under a mutex while readers wait on a condition
 * variable. Starting a prefetch first waits for the previous one and clears it, because the worker
 * finds its entries by index. The user's folders come from environment variables with fallbacks
 * under the home folder.
 */
#include "platform/fs.h"

#include "platform/text.h"


#include <algorithm>
#include <cerrno>
#include <condition_variable>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <thread>
#include <dirent.h>
#include <fcntl.h>
#include <pwd.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

namespace files {
namespace {

std::string HomeFolder() {
    if (const char* h = std::getenv("HOME"); h && *h) return h;
    if (const passwd* pw = getpwuid(getuid()); pw && pw->pw_dir) return pw->pw_dir;
    return "/tmp";
}

// A relative value counts as unset, so that the result never depends on the current folder.
// Callers take the empty string as the sign to use their default.
std::string EnvFolder(const char* var) {
    const char* v = std::getenv(var);
    return (v && v[0] == '/') ? std::string(v) : std::string();
}

// "a/b" gives "a", "/b" gives "/" and "b" gives ".". A trailing separator is not skipped ("a/b/"
// gives "a/b"), so MakeFolders strips it before calling.
std::string Parent(std::string_view path) {
    auto pos = path.find_last_of('/');
    if (pos == std::string_view::npos) return ".";
    if (pos == 0) return "/";
    return std::string(path.substr(0, pos));
}

// Both separators count: names come from Windows-style relative paths too.
std::vector<std::string> SplitComponents(std::string_view path) { return text::SplitNonEmpty(path, "/\\"); }

}  // namespace

std::string ProgramFolderOf(std::string_view executablePath) {
    std::string folder = Parent(executablePath);
    auto slash = folder.find_last_of('/');
    // "/opt/app/Debug/prog" has the folder "/opt/app/Debug" and so gives "/opt/app". A "Debug"
    // directly under the root stays, as erasing from position 0 would leave an empty path.
    if (slash != std::string::npos && slash > 0 && folder.substr(slash + 1) == "Debug")
        folder.erase(slash);
    return folder;
}

std::string ProgramFolder() {
    char buf[4096];
    ssize_t n = readlink("/proc/self/exe", buf, sizeof buf - 1);
    if (n <= 0) return ".";
    // readlink does not end the buffer with a zero, so the length it returned bounds the path.
    return ProgramFolderOf(std::string_view(buf, static_cast<std::size_t>(n)));
}

// Splitting discards empty parts, so a leading separator in rel cannot replace the base: "/srv"
// with "\\a\\.\\b\\" gives "/srv/a/b/". A ".." is kept as it stands; callers with outside input
// check it with IsContainedRelativePath first.
std::string JoinPath(std::string_view base, std::string_view rel) {
    std::string out(base);
    bool trailing = !rel.empty() && (rel.back() == '\\' || rel.back() == '/');
    for (const std::string& part : SplitComponents(rel)) {
        if (part == ".") continue;
        if (!out.empty() && out.back() != '/') out += '/';
        out += part;
    }
    if (trailing && !out.empty() && out.back() != '/') out += '/';
    return out;
}

std::string ResolveCase(std::string_view path) {
    bool absolute = !path.empty() && path.front() == '/';
    bool trailing = path.size() > 1 && path.back() == '/';
    std::string cur = absolute ? "/" : "";
    bool searching = true;
    for (const std::string& part : SplitComponents(path)) {
        std::string name = part;
        // ListFolder leaves out "." and "..", so they could not be matched and pass through
        // unchanged.
        if (searching && part != "." && part != "..") {
            std::string candidate = cur.empty() ? part : (cur.back() == '/' ? cur + part : cur + "/" + part);
            struct stat st {};
            // An exact name costs one lstat and no listing. Since lstat does not follow links, a
            // dangling link also counts as an existing name.
            if (lstat(candidate.c_str(), &st) != 0) {
                std::vector<FolderEntry> entries;
                std::string match;
                int matches = 0;
                if (ListFolder(cur.empty() ? "." : cur, entries)) {
                    for (const auto& e : entries)
                        if (text::EqualsIgnoreAsciiCase(e.name, part)) {
                            match = e.name;
                            ++matches;
                        }
                }
                // With both "A.txt" and "a.TXT" present, "a.txt" is ambiguous: neither is picked,
                // and the rest of the path is kept as given.
                if (matches == 1) name = match;
                else searching = false;  // nothing below a missing name exists
            }
        }
        if (!cur.empty() && cur.back() != '/') cur += '/';
        cur += name;
    }
    if (trailing && (cur.empty() || cur.back() != '/')) cur += '/';
    return cur;
}

std::string FindPath(std::string_view base, std::string_view rel) { return ResolveCase(JoinPath(base, rel)); }

// Judges the text alone, without looking at the disk. The empty path stands for the folder itself
// and passes. "a/../b" is refused although it would end up inside, while "a..b" passes because
// whole components are compared.
bool IsContainedRelativePath(std::string_view rel) {
    if (rel.empty()) return true;
    if (rel.front() == '/' || rel.front() == '\\') return false;
    if (rel.size() >= 2 && rel[1] == ':') return false;
    for (const std::string& part : SplitComponents(rel))
        if (part == "..") return false;
    return true;
}

bool ListFolder(std::string_view folder, std::vector<FolderEntry>& entries) {
    entries.clear();
    std::string f(folder);
    int fd = open(f.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return false;
    // On success the DIR owns the descriptor and closedir closes it; on failure it is still ours
    // to close.
    DIR* dir = fdopendir(fd);
    if (!dir) {
        close(fd);
        return false;
    }
    while (dirent* d = readdir(dir)) {
        if (std::strcmp(d->d_name, ".") == 0 || std::strcmp(d->d_name, "..") == 0) continue;
        FolderEntry e;
        e.name = d->d_name;
        struct stat st {};
        // Links are followed, so a link to a folder counts as a folder. An entry that cannot be
        // examined, such as a dangling link, stays listed as a non-folder of size 0.
        if (fstatat(fd, d->d_name, &st, 0) == 0) {
            e.isFolder = S_ISDIR(st.st_mode);
            e.size = static_cast<std::uint64_t>(st.st_size);
        }
        entries.push_back(std::move(e));
    }
    closedir(dir);
    // readdir gives no useful order; sorting by bytes makes the result the same on each call.
    std::sort(entries.begin(), entries.end(), [](const FolderEntry& a, const FolderEntry& b) { return a.name < b.name; });
    return true;
}

bool Exists(std::string_view path) {
    struct stat st {};
    return stat(std::string(path).c_str(), &st) == 0;
}

bool IsFolder(std::string_view path) {
    struct stat st {};
    return stat(std::string(path).c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

bool MakeFolders(std::string_view folder) {
    std::string path(folder);
    while (path.size() > 1 && path.back() == '/') path.pop_back();
    if (path.empty()) return false;
    if (IsFolder(path)) return true;
    std::string parent = Parent(path);
    // Works upwards until a folder exists, then creates downwards on the way back: "a/b/c" first
    // asks for "a/b", which asks for "a". Comparing parent with path ends the recursion at "/" and
    // ".", which are their own parents.
    if (parent != path && !IsFolder(parent) && !MakeFolders(parent)) return false;
    // Another process may create the folder between the check and this call, so EEXIST is no
    // failure; the final IsFolder tells a folder from a file of that name.
    if (mkdir(path.c_str(), 0777) != 0 && errno != EEXIST) return false;
    return IsFolder(path);
}

namespace {
// Files of at least 1 MiB get their buffer prefaulted; for smaller ones the extra call is left
// out.
constexpr std::size_t kPrefaultBytes = std::size_t(1) << 20;

// Makes the whole pages of a buffer present and writable at once; where the
// system cannot, they are faulted in on first touch as usual.
void Prefault(char* start, std::size_t size) {
    const std::uintptr_t page = static_cast<std::uintptr_t>(sysconf(_SC_PAGESIZE));
    // The start is rounded up and the end down, so that no page shared with other data is
    // included. With 4096-byte pages, start 5000 and size 10000 give 8192 to 12288, one whole
    // page. The mask needs a page size that is a power of two.
    const std::uintptr_t begin = (reinterpret_cast<std::uintptr_t>(start) + page - 1) & ~(page - 1);
    const std::uintptr_t end = (reinterpret_cast<std::uintptr_t>(start) + size) & ~(page - 1);
    if (end > begin) madvise(reinterpret_cast<void*>(begin), end - begin, MADV_POPULATE_WRITE);
}

// Which file a path named, and the state it was read in.
struct FileId {
    dev_t device = 0;
    ino_t inode = 0;
    // No real file has size -1, so a default FileId never passes for the state of a file that was
    // read.
    off_t size = -1;
    long long changedNs = 0;
};

FileId IdOf(const struct stat& st) {
    // Seconds and nanoseconds are joined in one number for comparison: 2 s and 5 ns give
    // 2000000005.
    return {st.st_dev, st.st_ino, st.st_size, st.st_mtim.tv_sec * 1000000000LL + st.st_mtim.tv_nsec};
}

// The caller's bytes are replaced only on success. The id comes from the open descriptor, so it
// describes the file actually read even if the path is given to another file meanwhile.
bool ReadWholeFile(const std::string& p, std::string& bytes, std::string* error, FileId* id) {
    int fd = open(p.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        if (error) *error = "cannot open " + p + ": " + std::strerror(errno);
        return false;
    }
    // Read straight into a buffer of the file's size: growing it chunk by
    // chunk copies and touches a large file's memory several times over.
    struct stat st {};
    std::size_t expected = 0;
    // Pipes and files that report size 0 leave expected at 0; the loop then starts with a one-byte
    // buffer and grows it.
    if (fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && st.st_size > 0) expected = static_cast<std::size_t>(st.st_size);
    if (id) *id = IdOf(st);
    std::string data;
    if (expected >= kPrefaultBytes) {
        // Faulting a large fresh buffer in page by page costs several times
        // what one request for all of its pages costs.
        data.reserve(expected + 1);
        Prefault(data.data(), expected + 1);
    }
    std::size_t used = 0;
    for (;;) {
        // One byte more than expected, so that the end of the file is seen
        // without another grow; a file that grew meanwhile is read on.
        if (used == data.size()) data.resize(used == 0 ? expected + 1 : std::max(used + 65536, used * 2));
        const ssize_t n = read(fd, data.data() + used, data.size() - used);
        if (n < 0) {
            if (errno == EINTR) continue;
            if (error) *error = "cannot read " + p + ": " + std::strerror(errno);
            close(fd);
            return false;
        }
        if (n == 0) break;
        used += static_cast<std::size_t>(n);
    }
    close(fd);
    data.resize(used);
    bytes = std::move(data);
    return true;
}

// The files a prefetch reads, each taken by the first read of it.
struct PrefetchEntry {
    std::string path;
    FileId wanted;  // when the prefetch was asked for
    // Set when the worker has finished with the entry, even if the read failed. Readers wait for
    // this and not for `read`, or a failed read would leave them waiting.
    bool done = false;
    bool read = false;
    FileId found;  // when it was read
    std::string bytes;
};

// The mutex guards entries. The worker member is handled outside it, so PrefetchFiles and
// DropPrefetchedFiles must not run at the same time as each other.
struct Prefetch {
    std::mutex mutex;
    std::condition_variable progress;
    std::vector<PrefetchEntry> entries;
    std::thread worker;
    ~Prefetch() {
        // Destroying a std::thread that is still joinable ends the program, so exit waits for the
        // worker.
        if (worker.joinable()) worker.join();
    }
};

Prefetch& ThePrefetch() {
    static Prefetch prefetch;
    return prefetch;
}

bool SameFile(const FileId& a, const FileId& b) { return a.device == b.device && a.inode == b.inode; }

// False means that the caller has to read the file itself, whether it was not prefetched, was read
// badly or has changed since.
bool TakePrefetched(const std::string& path, std::string& bytes) {
    Prefetch& prefetch = ThePrefetch();
    std::unique_lock lock(prefetch.mutex);
    if (prefetch.entries.empty()) return false;
    struct stat st {};
    if (stat(path.c_str(), &st) != 0) return false;
    const FileId now = IdOf(st);
    for (std::size_t i = 0; i < prefetch.entries.size(); ++i) {
        if (!SameFile(prefetch.entries[i].wanted, now)) continue;
        // Waiting releases the mutex, and DropPrefetchedFiles may clear the entries meanwhile. So
        // the index is checked again afterwards, and a reference to the entry is taken only then.
        prefetch.progress.wait(lock, [&] { return i >= prefetch.entries.size() || prefetch.entries[i].done; });
        if (i >= prefetch.entries.size()) return false;
        PrefetchEntry& entry = prefetch.entries[i];
        // The identity matched what was asked for; this compares the state the worker really read
        // with the present one, so that a file written to in between is read anew.
        const bool same = entry.read && SameFile(entry.found, now) && entry.found.size == now.size &&
                          entry.found.changedNs == now.changedNs;
        if (same) bytes = std::move(entry.bytes);
        // Taken once: a later read reads the file itself.
        entry.wanted = FileId{};
        entry.read = false;
        entry.bytes = std::string();
        return same;
    }
    return false;
}

}  // namespace

void PrefetchFiles(std::vector<std::string> paths) {
    // Must come first: assigning to a worker that is still joinable would end the program, and the
    // old worker still indexes the old entries.
    DropPrefetchedFiles();
    Prefetch& prefetch = ThePrefetch();
    {
        std::lock_guard lock(prefetch.mutex);
        for (std::string& path : paths) {
            struct stat st {};
            // Missing files are left to the later ReadFile, which reports the error. Opening
            // something like a pipe could block the worker.
            if (stat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) continue;
            PrefetchEntry entry;
            entry.path = std::move(path);
            entry.wanted = IdOf(st);
            prefetch.entries.push_back(std::move(entry));
        }
        if (prefetch.entries.empty()) return;
    }
    prefetch.worker = std::thread([&prefetch, count = prefetch.entries.size()] {
        for (std::size_t i = 0; i < count; ++i) {
            std::string path;
            {
                std::lock_guard lock(prefetch.mutex);
                // The path is copied so that the mutex is free during the slow read, and readers
                // of finished entries are not held up.
                path = prefetch.entries[i].path;
            }
            std::string bytes;
            FileId found;
            const bool read = ReadWholeFile(path, bytes, nullptr, &found);
            {
                std::lock_guard lock(prefetch.mutex);
                PrefetchEntry& entry = prefetch.entries[i];
                entry.read = read;
                entry.found = found;
                entry.bytes = std::move(bytes);
                entry.done = true;
            }
            prefetch.progress.notify_all();
        }
    });
}

void DropPrefetchedFiles() {
    Prefetch& prefetch = ThePrefetch();
    // Joined before the mutex is taken: the worker locks it for each entry, so waiting while
    // holding it would deadlock.
    if (prefetch.worker.joinable()) prefetch.worker.join();
    {
        std::lock_guard lock(prefetch.mutex);
        prefetch.entries.clear();
    }
    // Wakes readers whose entry has just been cleared; they see the index out of range and read
    // the file themselves.
    prefetch.progress.notify_all();
}

bool ReadFile(std::string_view path, std::string& bytes, std::string* error) {
    const std::string p(path);
    if (TakePrefetched(p, bytes)) return true;
    return ReadWholeFile(p, bytes, error, nullptr);
}

bool ReplaceFile(std::string_view path, std::string_view bytes, std::string* error) {
    std::string target(path);
    // "/a/b.txt" gives "/a/.b.txt.XXXXXX". The temporary has to be in the target's folder because
    // rename cannot cross file systems. mkostemp writes the real suffix into tmpl, which names the
    // file from then on.
    std::string tmpl = Parent(target) + "/." + target.substr(target.find_last_of('/') + 1) + ".XXXXXX";
    if (target.find('/') == std::string::npos) tmpl = "." + target + ".XXXXXX";
    int fd = mkostemp(tmpl.data(), O_CLOEXEC);
    if (fd < 0) {
        if (error) *error = "cannot create a temporary file beside " + target + ": " + std::strerror(errno);
        return false;
    }
    auto fail = [&](const char* what) {
        // The message is built before close and unlink, as either may change errno.
        if (error) *error = std::string(what) + " " + target + ": " + std::strerror(errno);
        close(fd);
        unlink(tmpl.c_str());
        return false;
    };
    // Keep the permissions of the file being replaced; a new file gets the usual ones.
    struct stat st {};
    mode_t mode = 0666;
    if (stat(target.c_str(), &st) == 0) mode = st.st_mode & 07777;
    else {
        // The mask can be read only by setting it, so it is put back at once. With mask 022 a new
        // file gets 0644.
        mode_t mask = umask(0);
        umask(mask);
        mode &= ~mask;
    }
    fchmod(fd, mode);
    const char* p = bytes.data();
    std::size_t left = bytes.size();
    while (left > 0) {
        ssize_t n = write(fd, p, left);
        if (n < 0) {
            if (errno == EINTR) continue;
            return fail("cannot write");
        }
        p += n;
        left -= static_cast<std::size_t>(n);
    }
    // The data must reach the disk before the rename, or a crash could leave the target's name on
    // an incomplete file.
    if (fsync(fd) != 0) return fail("cannot flush");
    if (close(fd) != 0) {
        // Not done through fail, which would close the descriptor a second time.
        if (error) *error = "cannot close " + target + ": " + std::strerror(errno);
        unlink(tmpl.c_str());
        return false;
    }
    if (rename(tmpl.c_str(), target.c_str()) != 0) {
        if (error) *error = "cannot replace " + target + ": " + std::strerror(errno);
        unlink(tmpl.c_str());
        return false;
    }
    return true;
}

std::string XdgConfigHome() {
    std::string v = EnvFolder("XDG_CONFIG_HOME");
    return v.empty() ? HomeFolder() + "/.config" : v;
}

std::string XdgDataHome() {
    std::string v = EnvFolder("XDG_DATA_HOME");
    return v.empty() ? HomeFolder() + "/.local/share" : v;
}

std::string XdgStateHome() {
    std::string v = EnvFolder("XDG_STATE_HOME");
    return v.empty() ? HomeFolder() + "/.local/state" : v;
}

namespace {

// The value of a shell assignment as user-dirs.dirs writes it: in double
// quotes with backslash escapes, or bare; a leading $HOME (or ${HOME}) is the
// home folder. Empty unless it names an absolute folder.
std::string UserDirValue(std::string_view raw) {
    std::string value;
    if (!raw.empty() && raw.front() == '"') {
        for (std::size_t i = 1; i < raw.size() && raw[i] != '"'; ++i) {
            // The backslash is skipped and the next character taken as it is, so an escaped quote
            // does not end the value.
            if (raw[i] == '\\' && i + 1 < raw.size()) ++i;
            value += raw[i];
        }
    } else {
        const auto end = raw.find_first_of(" \t#");
        value = std::string(raw.substr(0, end));
    }
    for (const char* home : {"${HOME}", "$HOME"}) {
        const std::size_t n = std::strlen(home);
        // The name must be followed by '/' or the end, so "$HOMEX/a" is not expanded. With home
        // "/home/u", "$HOME/Desk" becomes "/home/u/Desk".
        if (value.compare(0, n, home) == 0 && (value.size() == n || value[n] == '/')) {
            value = HomeFolder() + value.substr(n);
            break;
        }
    }
    while (value.size() > 1 && value.back() == '/') value.pop_back();
    return !value.empty() && value.front() == '/' ? value : std::string();
}

}  // namespace

std::string DesktopFolder() {
    // As xdg-user-dir resolves it: the settings file is sourced over the
    // environment, and the last assignment in it counts.
    std::string folder = EnvFolder("XDG_DESKTOP_DIR");
    std::string settings;
    if (ReadFile(XdgConfigHome() + "/user-dirs.dirs", settings)) {
        std::size_t at = 0;
        while (at < settings.size()) {
            std::size_t end = settings.find('\n', at);
            if (end == std::string::npos) end = settings.size();
            std::string_view line(settings.data() + at, end - at);
            at = end + 1;
            while (!line.empty() && (line.front() == ' ' || line.front() == '\t')) line.remove_prefix(1);
            if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
            constexpr std::string_view key = "XDG_DESKTOP_DIR=";
            // Compared from the first non-blank character, so an assignment commented out with '#'
            // does not match.
            if (line.substr(0, key.size()) != key) continue;
            // An unusable value, such as a relative path, leaves the folder found so far in place.
            if (std::string value = UserDirValue(line.substr(key.size())); !value.empty()) folder = value;
        }
    }
    while (folder.size() > 1 && folder.back() == '/') folder.pop_back();
    return folder.empty() ? HomeFolder() + "/Desktop" : folder;
}

std::string UserDataFolder() { return XdgDataHome() + "/malvora"; }

std::string MappedDrivePath(std::string_view win) {
    if (win.size() < 2 || win[1] != ':') return {};
    char drive = win[0];
    if (drive >= 'A' && drive <= 'Z') drive = static_cast<char>(drive - 'A' + 'a');
    if (drive < 'a' || drive > 'z') return {};
    std::string_view rest = win.substr(2);
    while (!rest.empty() && (rest.front() == '\\' || rest.front() == '/')) rest.remove_prefix(1);
    // Leading separators had to go first, because this check refuses them. "D:\\data\\x.txt"
    // leaves "data\\x.txt" and ends as "d/data/x.txt" below the root.
    if (!IsContainedRelativePath(rest)) return {};
    std::string root = EnvFolder("MALVORA_DRIVES_DIR");
    if (root.empty()) root = UserDataFolder() + "/drives";
    std::string base = root + "/" + std::string(1, drive);
    // "D:" gives the drive folder without a trailing separator, "D:\\" with one.
    if (rest.empty()) return win.size() > 2 ? base + "/" : base;
    return JoinPath(base, rest);
}

std::string LogFolder() {
    std::string v = EnvFolder("MALVORA_LOG_DIR");
    return v.empty() ? XdgStateHome() + "/malvora" : v;
}

}  // namespace files
