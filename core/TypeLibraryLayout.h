// The two layouts of an attachment or bracket type library (.tb): mesh and
// image blobs per type behind a table of offsets and sizes. The untagged
// layout has a 324-byte table for at most 20 types; the tagged one begins
// with the text ".3_bracket" in a 20-byte field, a count byte and one 16-byte
// record per type, at most 127 types. Readers take only the sizes from the
// table and read the blobs back to back, mesh then image, type by type.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

namespace typelibrary {

inline constexpr int kMaxUntaggedTypes = 20;
inline constexpr int kMaxTaggedTypes = 127;
inline constexpr int kUntaggedTableBytes = 324;
inline constexpr int kTagBytes = 20;
inline constexpr int kTypeRecordBytes = 16;
inline constexpr char kTag[] = ".3_bracket";

struct TypeBlobs {
    std::string mesh;
    std::string image;
};

// The whole file for the types in order; false (with *error) when there are
// more types than the layout's count holds or the file would exceed what its
// 32-bit offsets count.
bool WriteLayout(const std::vector<TypeBlobs>& types, bool tagged, std::string& out, std::string* error = nullptr);

// True when the bytes begin with the tag.
bool HasTag(const std::string& bytes);

// The blobs of a library whose table starts at `start` (0 for the untagged
// layout, 20 for the tagged one, where the count byte stands). False (with
// *error, types untouched) when the count is outside the layout's range or a
// size is negative or runs past the end of the bytes.
bool ReadLayout(const std::string& bytes, std::size_t start, bool tagged, std::vector<TypeBlobs>& types,
                std::string* error = nullptr);

}  // namespace typelibrary
