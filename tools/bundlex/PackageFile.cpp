/*
 * Turns the package header and entry records into their file bytes and back. The Encode functions
 * each fill one buffer supplied by the caller. In the other direction ReadTable opens the path,
 * ReadTableFrom loads the front of the file, and ParseTable checks it and works out where each
 * entry's bytes begin. ParseTable builds its result aside and moves it into the caller's table
 * after the last check, so a refused package leaves that table as it was.
 */
#include "tools/bundlex/PackageFile.h"

#include "core/ByteIO.h"
#include "core/FixedField.h"

#include <cstdio>
#include <fcntl.h>
#include <cstring>
#include <limits>
#include <sys/stat.h>
#include <unistd.h>

namespace package {

bool IsPlainName(const std::string& name) {
    return !name.empty() && name != "." && name != ".." && name.find_first_of("\\/:") == std::string::npos;
}

bool IsPackageFolderPath(const std::string& folderPath) {
    if (folderPath == kRootFolder) return true;
    if (folderPath.empty() || folderPath.back() != '\\') return false;
    std::size_t start = 0;
    // The trailing backslash checked above means find always has a match here. "A\B\" gives "A"
    // (start 0, end 1), then "B" (start 2, end 3), and start 4 ends the loop. A doubled or leading
    // backslash gives an empty part, which IsPlainName refuses.
    while (start < folderPath.size()) {
        const std::size_t end = folderPath.find('\\', start);
        if (!IsPlainName(folderPath.substr(start, end - start))) return false;
        start = end + 1;
    }
    return true;
}

int ParseTypeText(const char* field, std::size_t size) {
    std::size_t i = 0;
    bool negative = false;
    if (i < size && (field[i] == '+' || field[i] == '-')) negative = field[i++] == '-';
    long long value = 0;
    for (; i < size && field[i] >= '0' && field[i] <= '9'; ++i) {
        value = value * 10 + (field[i] - '0');
        // Held at the int maximum after each digit, so a field of hundreds of digits cannot
        // overflow the long long: "99999999999" gives 2147483647, and with a minus sign
        // -2147483647.
        if (value > std::numeric_limits<int>::max()) value = std::numeric_limits<int>::max();
    }
    return static_cast<int>(negative ? -value : value);
}

bool EncodeHeader(int type, int count, char* header) {
    std::memset(header, 0, kHeaderSize);
    std::snprintf(header, kTypeTextSize, "%d", type);
    int offset = kTypeTextSize;
    byteio::PutInt(header, offset, count);
    return true;
}

bool EncodeEntry(const std::string& folderPath, const std::string& fileName, std::int32_t fileSize, char* record) {
    std::memset(record, 0, kEntrySize);
    bool ok = fixedfield::Put(record, kFolderPathSize, folderPath);
    // Put stands left of && so the name is stored even when the folder did not fit; the result is
    // still false.
    ok = fixedfield::Put(record + kFolderPathSize, kFileNameSize, fileName) && ok;
    int offset = kFolderPathSize + kFileNameSize;
    byteio::PutInt(record, offset, fileSize);
    return ok;
}

bool ParseTable(const std::string& bytes, std::int64_t fileLength, PackageTable& table, std::string* error) {
    auto fail = [&](const std::string& why) {
        if (error) *error = why;
        return false;
    };
    // fileLength is the size of the whole package, bytes only its front, so both have to cover the
    // part about to be read.
    if (fileLength < kHeaderSize || static_cast<std::int64_t>(bytes.size()) < kHeaderSize)
        return fail("the package is shorter than its header");
    const char* p = bytes.data();
    if (!fixedfield::Get(p, kTypeTextSize)) return fail("the package type is unterminated or not GBK");
    PackageTable result;
    result.type = ParseTypeText(p, kTypeTextSize);
    int offset = kTypeTextSize;
    const std::int32_t count = byteio::GetInt(p, offset);
    // Checked before the count is used, as it sets both the table's end and how many records the
    // loop reads.
    if (count < 0 || count > kMaxEntries)
        return fail("the package holds " + std::to_string(count) + " entries (0 to " +
                    std::to_string(kMaxEntries) + " allowed)");
    const std::int64_t tableEnd = kHeaderSize + static_cast<std::int64_t>(kEntrySize) * count;
    if (fileLength < tableEnd || static_cast<std::int64_t>(bytes.size()) < tableEnd)
        return fail("the package ends inside its table");
    // Entries have no stored offset; each starts where the one before ends. With two entries of 10
    // and 5 bytes the table ends at 504 + 2 * 156 = 816, the data starts at 816 and 826, and the
    // file must be 831 bytes long.
    std::int64_t dataOffset = tableEnd;
    for (int i = 0; i < count; ++i) {
        const char* record = p + kHeaderSize + static_cast<std::ptrdiff_t>(kEntrySize) * i;
        const auto folder = fixedfield::Get(record, kFolderPathSize);
        const auto name = fixedfield::Get(record + kFolderPathSize, kFileNameSize);
        const std::string which = "entry " + std::to_string(i + 1);
        if (!folder || !name) return fail(which + ": a text field is unterminated or not GBK");
        if (!IsPackageFolderPath(*folder)) return fail(which + ": folder \"" + *folder + "\" leaves the base folder");
        if (!name->empty() && !IsPlainName(*name)) return fail(which + ": \"" + *name + "\" is not a plain file name");
        int sizeOffset = kFolderPathSize + kFileNameSize;
        const std::int32_t size = byteio::GetInt(record, sizeOffset);
        if (size < 0) return fail(which + ": negative size");
        result.entries.push_back({*folder, *name, size, dataOffset});
        dataOffset += size;
    }
    if (dataOffset != fileLength)
        return fail("the package holds " + std::to_string(fileLength) + " bytes, its table accounts for " +
                    std::to_string(dataOffset));
    table = std::move(result);
    return true;
}

bool ReadTableFrom(int fd, PackageTable& table, std::string* error) {
    struct stat st {};
    if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        if (error) *error = "not a readable file";
        return false;
    }
    // Room for the largest table allowed, 504 + 20 * 156 = 3624 bytes. A smaller package just
    // gives fewer bytes, and a larger one has file data in the rest, which ParseTable does not
    // look at.
    std::string bytes(kHeaderSize + static_cast<std::size_t>(kEntrySize) * kMaxEntries, '\0');
    // pread leaves the descriptor's own position alone. A failed read becomes an empty string,
    // which ParseTable reports as shorter than the header.
    const ssize_t n = pread(fd, bytes.data(), bytes.size(), 0);
    bytes.resize(n > 0 ? static_cast<std::size_t>(n) : 0);
    return ParseTable(bytes, st.st_size, table, error);
}

bool ReadTable(const std::string& path, PackageTable& table, std::string* error) {
    const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        if (error) *error = "cannot open " + path;
        return false;
    }
    const bool ok = ReadTableFrom(fd, table, error);
    close(fd);
    return ok;
}

}  // namespace package
