// The ".qz" package: a 504-byte header (the package type as decimal text in
// 500 bytes, then the entry count), one 156-byte record per file (target
// folder in 100 bytes, file name in 52, data size), then the files' bytes
// back to back. Integers are 32-bit little-endian; texts are GBK in
// zero-filled, NUL-terminated fields. Bundlex writes it, Unbundlex reads it;
// the program update travels in the same layout as "progUpd".
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace package {

constexpr int kHeaderSize = 504;
constexpr int kTypeTextSize = 500;
constexpr int kEntrySize = 156;
constexpr int kFolderPathSize = 100;
constexpr int kFileNameSize = 52;
// The installer keeps the sizes of at most this many entries.
constexpr int kMaxEntries = 20;

enum PackageType {
    PackageTypeUpdateContainer = -1,
    PackageTypeChineseEdition = 1,
    PackageTypeEnglishEdition = 2,
};

// The folder path that stands for the base folder itself.
inline constexpr const char* kRootFolder = "Root\\";

struct PackageEntry {
    std::string FolderPath;  // "Root\" or folder names each followed by "\"
    std::string FileName;    // plain name; empty when the writer could not read the source
    std::int32_t FileSize = 0;
    std::int64_t DataOffset = 0;  // where the entry's bytes start in the file
};

struct PackageTable {
    int type = 0;
    std::vector<PackageEntry> entries;
};

// "Root\", or one or more plain folder names each followed by "\".
bool IsPackageFolderPath(const std::string& folderPath);
// A name without any folder: no "\", "/" or ":", not "." or "..", not empty.
bool IsPlainName(const std::string& name);

// The type field read as a decimal number: an optional sign, then digits up
// to the first other character (0 when there are none).
int ParseTypeText(const char* field, std::size_t size);

// The header and one record in their file form. False when a text does not
// fit its field (with its NUL) or GBK cannot hold it.
bool EncodeHeader(int type, int count, char* header);
bool EncodeEntry(const std::string& folderPath, const std::string& fileName, std::int32_t fileSize, char* record);

// Reads and checks the header and the table of a package of `fileLength`
// bytes: at most kMaxEntries entries, NUL-terminated GBK fields, folder paths
// and names that stay below the base folder, sizes of 0 or more that add up
// to the bytes that follow the table. False with *error when anything is off.
bool ParseTable(const std::string& headerAndTable, std::int64_t fileLength, PackageTable& table, std::string* error);

// Parses the table of the package open on fd (ParseTable on its bytes).
bool ReadTableFrom(int fd, PackageTable& table, std::string* error);
// The same for the package at path.
bool ReadTable(const std::string& path, PackageTable& table, std::string* error);

}  // namespace package
