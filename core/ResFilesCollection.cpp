/*
 * Packs STL meshes and BMP images into one package file and unpacks them again. Read follows the
 * chain of entry headers, records where each entry's data lies and keeps the file open; the
 * getters later fetch data through those records, so entries_ and file_ belong together until
 * Clear or the next Read. Write builds the whole package in memory before it touches the output
 * file. Extraction starts with its own Read, writes each entry to a temporary file in the target
 * folder and then moves the files into place as a group.
 */
#include "core/ResFilesCollection.h"

#include "core/ByteIO.h"
#include "core/FixedField.h"
#include "core/ResBlobAccess.h"
#include "platform/fs.h"

#include <vtkBMPWriter.h>
#include <vtkImageData.h>
#include <vtkNew.h>
#include <vtkPolyData.h>
#include <vtkSTLWriter.h>
#include <vtkSmartPointer.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <climits>
#include <filesystem>
#include <optional>
#include <system_error>

namespace fs = std::filesystem;

namespace {

// Only s is folded to lower case, and only its ASCII letters, so the suffix must be given in lower
// case.
bool EndsWithIgnoringCase(const std::string& s, const char* suffix) {
    const std::size_t n = std::char_traits<char>::length(suffix);
    if (s.size() < n) return false;
    for (std::size_t i = 0; i < n; ++i) {
        char c = s[s.size() - n + i];
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c + 32);
        if (c != suffix[i]) return false;
    }
    return true;
}

// A new empty file in the folder for a writer to fill before it is renamed
// over its target; empty on failure.
std::string NewTempIn(const fs::path& folder) {
    // The temporary file lies in the target folder so that the later rename stays within one file
    // system. mkostemp puts the real name into pattern and creates the file for the owner alone,
    // hence the wider mode set afterwards.
    std::string pattern = (folder / ".~tres.XXXXXX").string();
    const int fd = mkostemp(pattern.data(), O_CLOEXEC);
    if (fd < 0) return std::string();
    ::fchmod(fd, 0644);
    ::close(fd);
    return pattern;
}

bool ReplaceWith(const std::string& temp, const fs::path& target) {
    std::error_code ec;
    fs::rename(temp, target, ec);
    if (ec) fs::remove(temp, ec);
    return !ec;
}

}  // namespace

ResFilesCollection::~ResFilesCollection() { Clear(); }

void ResFilesCollection::Clear() {
    entries_.clear();
    if (file_) std::fclose(file_);
    file_ = nullptr;
}

// False has two meanings, told apart by file_: null when the file could not be opened as a regular
// file, set when its table is damaged. In the second case the entries read before the damage stay
// usable, and ExtractTo relies on this difference.
bool ResFilesCollection::Read(const std::string& path) {
    Clear();
    std::FILE* f = std::fopen(path.c_str(), "rbe");  // not inherited by programs we start
    if (!f) return false;
    struct stat st;
    if (::fstat(fileno(f), &st) != 0 || !S_ISREG(st.st_mode)) {
        std::fclose(f);
        return false;
    }
    file_ = f;
    const std::int64_t length = st.st_size;
    if (length == 0) return true;  // the form an empty list is written in
    // Positions and sizes are 32-bit in the format, so a longer file could not be addressed.
    if (length > INT_MAX) return false;

    std::array<char, kHeaderSize> header;
    if (length < 4 || std::fread(header.data(), 1, 4, f) != 4) return false;
    int offset = 0;
    const std::int32_t count = byteio::GetInt(header.data(), offset);
    if (count < 0) return false;
    // The reservation is capped by the number of headers the file could hold, so a huge count in a
    // short file does not reserve huge memory.
    entries_.reserve(static_cast<std::size_t>(std::min<std::int64_t>(count, (length - 4) / kHeaderSize)));

    std::int64_t position = 4;
    // Each header is found from the size of the entry before it: the first lies at 4, and after
    // 100 bytes of data the next lies at 4 + kHeaderSize + 100.
    for (std::int32_t i = 0; i < count; ++i) {
        if (position + kHeaderSize > length || std::fseek(f, static_cast<long>(position), SEEK_SET) != 0 ||
            std::fread(header.data(), 1, kHeaderSize, f) != static_cast<std::size_t>(kHeaderSize))
            return false;
        offset = 0;
        Entry e;
        e.type = byteio::GetInt(header.data(), offset);
        const std::int32_t stored = byteio::GetInt(header.data(), offset);
        e.dataSize = byteio::GetInt(header.data(), offset);
        // The name field follows the three four-byte numbers, hence the 12.
        const std::optional<std::string> name = fixedfield::Get(header.data() + 12, kNameWidth);
        // The data is found through the stored position, so it must be the
        // header's true place.
        if ((e.type != kMesh && e.type != kImage) || stored != position || e.dataSize < 0 ||
            position + kHeaderSize + e.dataSize > length || !name)
            return false;
        e.dataOffset = static_cast<std::int32_t>(position + kHeaderSize);
        e.name = *name;
        entries_.push_back(std::move(e));
        // The size is taken from the stored entry because e has been moved from.
        position += kHeaderSize + entries_.back().dataSize;
    }
    return true;
}

// Seeks on every call, so entries can be read in any order. An entry without data gives false, and
// the getters then return null.
bool ResFilesCollection::ReadData(int index, std::vector<char>& data) {
    if (!file_ || index < 0 || index >= GetEntryCount()) return false;
    const Entry& e = entries_[static_cast<std::size_t>(index)];
    if (e.dataSize == 0) return false;
    data.resize(static_cast<std::size_t>(e.dataSize));
    return std::fseek(file_, e.dataOffset, SEEK_SET) == 0 &&
           std::fread(data.data(), 1, data.size(), file_) == data.size();
}

vtkSmartPointer<vtkPolyData> ResFilesCollection::GetMesh(int index) {
    std::vector<char> data;
    return ReadData(index, data) ? resblob::ToMesh(data.data(), data.size()) : nullptr;
}

vtkSmartPointer<vtkImageData> ResFilesCollection::GetImage(int index) {
    std::vector<char> data;
    return ReadData(index, data) ? resblob::ToImage(data.data(), data.size()) : nullptr;
}

// Returns the first mesh whose name matches exactly, including case. The type is compared too,
// because names are stored without extension and a mesh and an image may share one.
vtkSmartPointer<vtkPolyData> ResFilesCollection::GetMeshByName(const std::string& name) {
    for (int i = 0; i < GetEntryCount(); ++i)
        if (entries_[static_cast<std::size_t>(i)].type == kMesh && entries_[static_cast<std::size_t>(i)].name == name)
            return GetMesh(i);
    return nullptr;
}

vtkSmartPointer<vtkImageData> ResFilesCollection::GetImageByName(const std::string& name) {
    for (int i = 0; i < GetEntryCount(); ++i)
        if (entries_[static_cast<std::size_t>(i)].type == kImage && entries_[static_cast<std::size_t>(i)].name == name)
            return GetImage(i);
    return nullptr;
}

// The two lists run in parallel: the extension in names decides the kind of entry, while paths
// says where the file is read. Names with other extensions are skipped without an error.
bool ResFilesCollection::Write(const std::vector<std::string>& names, const std::vector<std::string>& paths,
                               const std::string& outputPath, std::string* error) {
    const auto fail = [error](const std::string& why) {
        if (error) *error = why;
        return false;
    };
    if (names.size() != paths.size()) return fail("the name and path lists differ in length");

    struct Item {
        std::int32_t type;
        std::string name;
        std::vector<char> data;
    };
    std::vector<Item> items;
    std::int64_t length = 0;
    for (std::size_t i = 0; i < names.size(); ++i) {
        Item item;
        if (EndsWithIgnoringCase(names[i], ".stl")) {
            item.type = kMesh;
            std::string why;
            item.data = resblob::MeshFromStl(paths[i], &why);
            if (!why.empty()) return fail("the STL file " + paths[i] + " is damaged: " + why);
        } else if (EndsWithIgnoringCase(names[i], ".bmp")) {
            item.type = kImage;
            item.data = resblob::ImageFromBmp(paths[i]);
        } else {
            continue;  // neither a mesh nor an image
        }
        // Both suffixes are four characters long, so "Crown.STL" becomes "Crown". Extraction adds
        // the extension back in lower case, chosen by the type.
        item.name = names[i].substr(0, names[i].size() - 4);
        length += kHeaderSize + static_cast<std::int64_t>(item.data.size());
        items.push_back(std::move(item));
    }
    // The sum is kept in 64 bits and checked here, so the casts of positions and sizes to 32 bits
    // below cannot cut anything off. The 4 is the entry count at the front.
    if (length + 4 > INT_MAX) return fail("the files are too large for one package");

    std::string package;  // an empty list gives a file of 0 bytes
    if (!items.empty()) {
        package.reserve(static_cast<std::size_t>(length + 4));
        std::array<char, kHeaderSize> header;
        int offset = 0;
        byteio::PutInt(header.data(), offset, static_cast<std::int32_t>(items.size()));
        package.append(header.data(), 4);
        for (const Item& item : items) {
            // The buffer is shared by all entries; clearing it removes what the previous name left
            // behind.
            header.fill(0);
            if (!fixedfield::Put(header.data() + 12, kNameWidth, item.name))
                return fail("the name " + item.name + " does not fit a package entry");
            offset = 0;
            byteio::PutInt(header.data(), offset, item.type);
            // The package size before the header is appended is the header's own position, 4 for
            // the first entry. Read refuses an entry whose stored position differs.
            byteio::PutInt(header.data(), offset, static_cast<std::int32_t>(package.size()));
            byteio::PutInt(header.data(), offset, static_cast<std::int32_t>(item.data.size()));
            package.append(header.data(), kHeaderSize);
            package.append(item.data.data(), item.data.size());
        }
    }
    // An existing package is replaced only by a complete one.
    std::string why;
    if (!files::ReplaceFile(outputPath, package, &why)) return fail("cannot write " + outputPath + ": " + why);
    return true;
}

// Replaces control characters, separators and colons, so "a/b:c" becomes "a_b_c" and the name
// stays within one folder. Different entry names can become equal this way.
std::string ResFilesCollection::PlainFileName(const std::string& entryName) {
    std::string name = entryName;
    for (char& c : name) {
        // Where char is signed, bytes from 0x80 up would be negative and pass for control
        // characters; as unsigned they are kept, and with them UTF-8 names.
        const unsigned char u = static_cast<unsigned char>(c);
        if (u < 0x20 || u == 0x7f || c == '/' || c == '\\' || c == ':') c = '_';
    }
    return name;
}

int ResFilesCollection::ExtractAll(const std::string& packagePath, std::vector<std::string>* problems) {
    // A package path without a folder part has an empty parent, which stands for the current
    // folder.
    const fs::path folder = fs::path(packagePath).parent_path();
    return ExtractTo(packagePath, folder.empty() ? std::string(".") : folder.string(), problems);
}

// The index must be valid, as it is used here before any check. False means the data did not form
// a mesh or image, or the VTK writer reported an error.
bool ResFilesCollection::WriteEntryTo(int index, const std::string& path) {
    const Entry& e = entries_[static_cast<std::size_t>(index)];
    if (e.type == kMesh) {
        vtkSmartPointer<vtkPolyData> mesh = GetMesh(index);
        if (!mesh) return false;
        vtkNew<vtkSTLWriter> writer;
        writer->SetFileTypeToBinary();
        writer->SetInputData(mesh);
        writer->SetFileName(path.c_str());
        return writer->Write() == 1 && writer->GetErrorCode() == 0;
    }
    vtkSmartPointer<vtkImageData> image = GetImage(index);
    if (!image) return false;
    vtkNew<vtkBMPWriter> writer;
    writer->SetInputData(image);
    writer->SetFileName(path.c_str());
    writer->Write();
    return writer->GetErrorCode() == 0;
}

int ResFilesCollection::ExtractTo(const std::string& packagePath, const std::string& folder,
                                  std::vector<std::string>* problems) {
    const auto report = [problems](const std::string& why) {
        if (problems) problems->push_back(why);
    };
    const bool sound = Read(packagePath);
    // Only a package that could not be opened ends here; a damaged one goes on, so that problems
    // in its readable entries are reported too.
    if (!file_) {
        report("the package " + packagePath + " cannot be opened");
        return -1;
    }
    // Every entry is written to a temporary file first; the targets are
    // replaced only when all of them were written.
    struct Written {
        std::string temp;
        fs::path target;
    };
    std::vector<Written> written;
    const auto dropTemps = [&written] {
        std::error_code ec;
        for (const Written& w : written)
            if (!w.temp.empty()) fs::remove(w.temp, ec);
    };
    bool failed = !sound;
    if (!sound) {
        report("the table of the package is damaged after entry " + std::to_string(GetEntryCount()) +
               ": the entries from there on cannot be read");
    }
    for (int i = 0; i < GetEntryCount(); ++i) {
        const Entry& e = entries_[static_cast<std::size_t>(i)];
        // Names gain an extension, so no name can be "." or "..".
        const fs::path target =
            fs::path(folder) / (PlainFileName(e.name) + (e.type == kMesh ? ".stl" : ".bmp"));
        const std::string temp = NewTempIn(folder);
        if (temp.empty()) {
            report("entry " + std::to_string(i + 1) + " (" + e.name + "): cannot create a file in " + folder);
            failed = true;
            continue;
        }
        // Recorded before the entry is written, so that dropTemps also removes a file whose
        // writing failed.
        written.push_back({temp, target});
        if (!WriteEntryTo(i, temp)) {
            report("entry " + std::to_string(i + 1) + " (" + e.name + "): its data is not a sound " +
                   (e.type == kMesh ? "mesh" : "image"));
            failed = true;
        }
    }
    // No target has been touched up to this point, so dropping the temporary files is enough.
    if (failed) {
        dropTemps();
        return -1;
    }
    // A target that exists is moved aside until every rename is done, so
    // that a failure can put the folder back as it was.
    struct Undo {
        fs::path target;
        std::string kept;  // empty: the target was new
    };
    std::vector<Undo> undo;
    const auto rollBack = [&undo] {
        std::error_code ec;
        // Undone newest first, because two entries can share a target: the later one has set the
        // earlier one's file aside, and only the reverse order ends with the file that was there
        // at the start.
        for (auto it = undo.rbegin(); it != undo.rend(); ++it) {
            fs::remove(it->target, ec);
            if (!it->kept.empty()) fs::rename(it->kept, it->target, ec);
        }
    };
    for (Written& w : written) {
        std::error_code ec;
        Undo u{w.target, {}};
        bool ok = true;
        // symlink_status looks at a link itself, so a link that points nowhere still counts as
        // existing and is moved aside.
        if (fs::symlink_status(w.target, ec).type() != fs::file_type::not_found) {
            // The empty file only reserves an unused name; the rename then puts the old target
            // over it.
            u.kept = NewTempIn(folder);
            fs::rename(w.target, u.kept, ec);
            if (u.kept.empty() || ec) {
                if (!u.kept.empty()) fs::remove(u.kept, ec);
                u.kept.clear();
                ok = false;
            }
        }
        // Noted before the new file is moved in, since the old one already sits under its
        // temporary name.
        if (ok) undo.push_back(u);
        if (!ok || !ReplaceWith(w.temp, w.target)) {
            report("cannot write " + w.target.string());
            rollBack();
            dropTemps();
            return -1;
        }
        // An empty name makes dropTemps pass this entry over.
        w.temp.clear();
    }
    std::error_code ec;
    for (const Undo& u : undo)
        if (!u.kept.empty()) fs::remove(u.kept, ec);
    // Counts entries, so two that share a target count twice. An empty package gives 0, which
    // differs from the -1 of a failure.
    return static_cast<int>(written.size());
}
