#include "core/TreatmentPlanPackage.h"

#include "core/ByteIO.h"
#include "core/FixedField.h"
#include "core/IPlanPackageInputs.h"
#include "platform/fs.h"
#include "platform/ui.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <fnmatch.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <climits>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <set>
#include <system_error>
#include <vector>

namespace fs = std::filesystem;

namespace {

constexpr const char* kImportedText =
    "The treatment plans in this package has been imported to TP list and can be accessed directly from the TP "
    "list laterly.";

int NameOffset(int entry) { return 20 + 56 * entry; }
int SizeOffset(int entry) { return 72 + 56 * entry; }

enum class ReadResult { kNotOpened, kIncomplete, kComplete };

// The whole contents of a plain file: exactly as many bytes as the file
// system gives as its size.
ReadResult ReadWholeFile(const fs::path& path, std::vector<char>& bytes) {
    std::error_code ec;
    if (!fs::is_regular_file(path, ec)) return ReadResult::kNotOpened;
    std::ifstream in(path, std::ios::binary);
    if (!in) return ReadResult::kNotOpened;
    const std::uintmax_t size = fs::file_size(path, ec);
    if (ec || size > static_cast<std::uintmax_t>(INT_MAX)) return ReadResult::kIncomplete;
    bytes.resize(static_cast<std::size_t>(size));
    in.read(bytes.data(), static_cast<std::streamsize>(size));
    if (static_cast<std::uintmax_t>(in.gcount()) != size) return ReadResult::kIncomplete;
    // More bytes than the size: the file changed while it was read.
    if (in.peek() != std::char_traits<char>::eof()) return ReadResult::kIncomplete;
    return ReadResult::kComplete;
}

// A new file beside `target` holding the bytes; its path, or empty on failure
// (nothing is left behind then).
std::string WriteTempBeside(const fs::path& target, const char* data, std::size_t size) {
    std::string pattern = (target.parent_path() / ".~rx.XXXXXX").string();
    const int fd = mkostemp(pattern.data(), O_CLOEXEC);
    if (fd < 0) return std::string();
    std::size_t done = 0;
    while (done < size) {
        const ssize_t n = ::write(fd, data + done, size - done);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) break;
        done += static_cast<std::size_t>(n);
    }
    const bool ok = done == size && ::fchmod(fd, 0644) == 0 && ::fsync(fd) == 0;
    if (::close(fd) != 0 || !ok) {
        ::unlink(pattern.c_str());
        return std::string();
    }
    return pattern;
}

// Plan files are marked hidden and archive on Windows; POSIX file systems
// have no such attributes, so nothing is done here.
void MarkHiddenArchive(const fs::path&) {}

// A file name from a package must name a file inside its folder.
bool IsPlainFileName(const std::string& name) {
    if (name.empty() || name == "." || name == "..") return false;
    for (unsigned char c : name)
        if (c < 0x20 || c == 0x7f || c == '/' || c == '\\' || c == ':') return false;
    return true;
}

bool MatchesPattern(const std::string& name, const std::string& pattern) {
    if (pattern == "*" || pattern == "*.*") return true;  // as the Windows listing treats them
    return fnmatch(pattern.c_str(), name.c_str(), FNM_PERIOD) == 0;
}

// "P(n)" becomes "P(n+1)"; any other name gets "(1)" appended.
std::string NextName(const std::string& name) {
    if (name.size() >= 3 && name.back() == ')') {
        const std::size_t open = name.rfind('(');
        const std::size_t digits = open == std::string::npos ? 0 : name.size() - open - 2;
        if (open != std::string::npos && digits > 0 && digits <= 9 &&
            name.find_first_not_of("0123456789", open + 1) == name.size() - 1) {
            const long n = std::strtol(name.c_str() + open + 1, nullptr, 10);
            return name.substr(0, open) + "(" + std::to_string(n + 1) + ")";
        }
    }
    return name + "(1)";
}

struct Entry {
    std::string name;
    std::int32_t size = 0;
    std::vector<char> data;
};

}  // namespace

std::string TreatmentPlanPackage::MakeUniqueName(const std::string& folder, const std::string& pattern) {
    // Folders count as taken too: a plan file could not be made under a
    // folder's name.
    std::set<std::string> taken;
    std::vector<files::FolderEntry> entries;
    files::ListFolder(folder, entries);
    for (const files::FolderEntry& e : entries)
        if (MatchesPattern(e.name, pattern)) taken.insert(e.name);
    while (taken.count(planName_)) planName_ = NextName(planName_);
    return planName_;
}

bool TreatmentPlanPackage::Write(const std::string& caseTag, const std::string& outputPath,
                                 const OpenCaseInfo& openCase) {
    message_.clear();
    const bool ok = WritePackage(caseTag, outputPath, openCase);
    ShowMessage();
    return ok;
}

bool TreatmentPlanPackage::Import(const std::string& packagePath, const OpenCaseInfo& openCase) {
    message_.clear();
    const bool ok = ImportPackage(packagePath, openCase);
    ShowMessage();
    return ok;
}

void TreatmentPlanPackage::ShowMessage() {
    if (showMessages_ && !message_.empty()) AppMessageBox(message_, MB_OK);
}

bool TreatmentPlanPackage::WritePackage(const std::string& caseTag, const std::string& outputPath,
                                        const OpenCaseInfo& openCase) {
    std::array<fs::path, kEntryCount> sources = {
        fs::path(upPlanPath_), fs::path(downPlanPath_),
        files::FindPath(caseFolder_, "Working Folder\\Treatment\\Data.dat"),
        files::FindPath(caseFolder_, "Working Folder\\toothbutton.tb")};
    std::array<bool, kEntryCount> wanted = {!upPlanPath_.empty(), !downPlanPath_.empty(), !caseFolder_.empty(),
                                            !caseFolder_.empty() && openCase.GetDataVersion() < 3.0f};

    std::array<char, kHeaderSize> header{};
    if (!fixedfield::Put(header.data(), kTagWidth, caseTag) ||
        !fixedfield::Put(header.data() + kTagWidth, kTagWidth, openCase.GetProgramVersion())) {
        message_ = "The case number or the program version is too long for a .Rx file!";
        return false;
    }

    std::array<Entry, kEntryCount> entries;
    std::int64_t total = 0;
    for (int i = 0; i < kEntryCount; ++i) {
        Entry& e = entries[i];
        if (!wanted[i]) continue;
        const ReadResult read = ReadWholeFile(sources[i], e.data);
        // A file that does not open as a plain file stays out of the package.
        if (read == ReadResult::kNotOpened) {
            e.data.clear();
            continue;
        }
        if (read == ReadResult::kIncomplete) {
            message_ = "Cannot read the file " + sources[i].string() + " completely, the .Rx file was not written!";
            return false;
        }
        // Read back as the receiving program will, before anything is written.
        if (inputs_ != nullptr &&
            !inputs_->Check(i, sources[i].string(), std::string(e.data.begin(), e.data.end()), &message_))
            return false;
        e.name = sources[i].filename().string();
        e.size = static_cast<std::int32_t>(e.data.size());
        total += e.size;
        if (!fixedfield::Put(header.data() + NameOffset(i), kNameWidth, e.name)) {
            message_ = "The file name " + e.name + " is too long for a .Rx file!";
            return false;
        }
        int offset = SizeOffset(i);
        byteio::PutInt(header.data(), offset, e.size);
    }
    if (total > INT_MAX - kHeaderSize) {
        message_ = "The files are too large for a .Rx file!";
        return false;
    }

    std::string package(header.begin(), header.end());
    package.reserve(kHeaderSize + static_cast<std::size_t>(total));
    for (const Entry& e : entries) package.append(e.data.begin(), e.data.end());
    // An existing package is replaced only by a complete one.
    if (!files::ReplaceFile(outputPath, package)) {
        message_ = "Cannot Creat The .Rx File!";
        return false;
    }
    return true;
}

bool TreatmentPlanPackage::ImportPackage(const std::string& packagePath, const OpenCaseInfo& openCase) {
    std::vector<char> bytes;
    if (ReadWholeFile(packagePath, bytes) != ReadResult::kComplete) {
        message_ = "Cannot open the .Rx file " + packagePath + "!";
        return false;
    }
    const std::string damaged = "The .Rx file " + packagePath + " is damaged and cannot be imported!";
    if (bytes.size() < static_cast<std::size_t>(kHeaderSize)) {
        message_ = damaged;
        return false;
    }
    const std::optional<std::string> caseTag = fixedfield::Get(bytes.data(), kTagWidth);
    const std::optional<std::string> version = fixedfield::Get(bytes.data() + kTagWidth, kTagWidth);
    if (!caseTag || !version) {
        message_ = damaged;
        return false;
    }
    std::array<Entry, kEntryCount> entries;
    std::int64_t position = kHeaderSize;
    std::array<std::int64_t, kEntryCount> starts{};
    for (int i = 0; i < kEntryCount; ++i) {
        int offset = SizeOffset(i);
        entries[i].size = byteio::GetInt(bytes.data(), offset);
        const std::optional<std::string> name = fixedfield::Get(bytes.data() + NameOffset(i), kNameWidth);
        if (!name || entries[i].size < 0) {
            message_ = damaged;
            return false;
        }
        entries[i].name = *name;
        // Only the plans are stored under their packed names.
        if (i < 2 && entries[i].size > 0 && !IsPlainFileName(entries[i].name)) {
            message_ = damaged;
            return false;
        }
        starts[i] = position;
        position += entries[i].size;
    }
    if (position > static_cast<std::int64_t>(bytes.size())) {
        message_ = damaged;
        return false;
    }

    if (*version != openCase.GetProgramVersion()) {
        message_ = "版本信息不对";
        return false;
    }
    if (!openCase.CheckCase(*caseTag, OpenCaseInfo::kTreatmentPlan, &message_)) return false;
    if (caseFolder_.empty()) {
        message_ = "No case folder is set, the .Rx file cannot be imported!";
        return false;
    }

    // Case folders made on Windows may spell these names in other cases.
    const std::array<fs::path, kEntryCount> folders = {
        files::FindPath(caseFolder_, "Working Folder\\Treatment\\UpArch"),
        files::FindPath(caseFolder_, "Working Folder\\Treatment\\DownArch"),
        files::FindPath(caseFolder_, "Working Folder\\Treatment"), files::FindPath(caseFolder_, "Working Folder")};
    // Every entry goes to a temporary file beside its target first, so that a
    // failure leaves the case as it was.
    std::array<std::string, kEntryCount> temps;
    std::array<fs::path, kEntryCount> targets;
    const auto dropTemps = [&temps] {
        std::error_code ec;
        for (std::string& t : temps)
            if (!t.empty()) fs::remove(t, ec), t.clear();
    };
    for (int i = 0; i < kEntryCount; ++i) {
        if (entries[i].size == 0) continue;
        targets[i] = i == 2 ? fs::path(files::FindPath(caseFolder_, "Working Folder\\Treatment\\Data.dat"))
                     : i == 3 ? fs::path(files::FindPath(caseFolder_, "Working Folder\\toothbutton.tb"))
                              : folders[i] / entries[i].name;
        std::error_code ec;
        if (fs::is_directory(folders[i], ec))
            temps[i] = WriteTempBeside(targets[i], bytes.data() + starts[i], static_cast<std::size_t>(entries[i].size));
        if (temps[i].empty()) {
            dropTemps();
            message_ = "Cannot create the file " + targets[i].string() + ", the .Rx file was not imported!";
            return false;
        }
    }

    // Plans go in first, under names no other file has. The case's own files
    // are then moved aside one by one and the package's put in their place;
    // should any step fail, everything done so far is undone, so that a
    // refused import changes no file.
    std::array<std::string, 2> stored;
    struct Replaced {
        fs::path target;
        std::string kept;  // the case's own file, moved aside; empty when there was none
    };
    std::vector<Replaced> replaced;
    const auto fail = [&](const fs::path& target) {
        std::error_code ec;
        for (auto it = replaced.rbegin(); it != replaced.rend(); ++it) {
            fs::remove(it->target, ec);
            if (!it->kept.empty()) fs::rename(it->kept, it->target, ec);
        }
        dropTemps();
        for (int j = 0; j < 2; ++j)
            if (!stored[j].empty()) fs::remove(folders[j] / stored[j], ec);
        message_ = "Cannot create the file " + target.string() + ", the .Rx file was not imported!";
        return false;
    };
    for (int i = 0; i < kEntryCount; ++i) {
        if (temps[i].empty()) continue;
        std::error_code ec;
        if (i < 2) {
            // link() refuses a name that is taken meanwhile; then look again.
            planName_ = entries[i].name;
            int rc = -1;
            for (int attempt = 0; attempt < 100; ++attempt) {
                targets[i] = folders[i] / MakeUniqueName(folders[i].string(), "*.*");
                rc = ::link(temps[i].c_str(), targets[i].c_str());
                if (rc == 0 || errno != EEXIST) break;
            }
            if (rc != 0) return fail(targets[i]);
            fs::remove(temps[i], ec);
            temps[i].clear();
            stored[i] = planName_;
            MarkHiddenArchive(targets[i]);
            continue;
        }
        // Only a plain file (or none) can be replaced by a file.
        const fs::file_type existing = fs::symlink_status(targets[i], ec).type();
        if (existing != fs::file_type::not_found && existing != fs::file_type::regular) return fail(targets[i]);
        Replaced r{targets[i], {}};
        if (existing == fs::file_type::regular) {
            r.kept = WriteTempBeside(targets[i], nullptr, 0);
            if (r.kept.empty()) return fail(targets[i]);
            fs::rename(targets[i], r.kept, ec);
            if (ec) {
                fs::remove(r.kept, ec);
                return fail(targets[i]);
            }
        }
        replaced.push_back(r);
        fs::rename(temps[i], targets[i], ec);
        if (ec) return fail(targets[i]);
        temps[i].clear();
    }
    for (const Replaced& r : replaced) {
        std::error_code ec;
        if (!r.kept.empty()) fs::remove(r.kept, ec);
    }
    std::string upList, downList;
    if (!stored[0].empty()) upList = " <" + stored[0] + "> ", importedUp_ = stored[0];
    if (!stored[1].empty()) downList = " <" + stored[1] + "> ", importedDown_ = stored[1];
    message_ = upList + downList + kImportedText;
    return true;
}

bool TreatmentPlanPackage::SetFileName(int index, const std::string& name) {
    if (index < 0 || index >= kFileNameCount) return false;
    fileNames_[index] = name;
    return true;
}

std::string TreatmentPlanPackage::GetFileName(int index) const {
    return index >= 0 && index < kFileNameCount ? fileNames_[index] : std::string();
}

std::string TreatmentPlanPackage::GetExtension(const std::string& path) {
    const std::size_t name = path.find_last_of("\\/");
    const std::size_t dot = path.rfind('.');
    if (dot == std::string::npos || (name != std::string::npos && dot < name)) return std::string();
    return path.substr(dot + 1);
}
