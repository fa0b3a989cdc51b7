/*
 * Turns a list of mesh and image blobs into the bytes of a type library and back, entirely in
 * memory. Writing fixes the header size first, fills in the table while a running position assigns
 * offsets, then appends the blobs in the same order. Reading walks the blobs with its own running
 * position, so the order of the blobs must match on both sides. Both directions build their result
 * in a local and hand it over at the end, which leaves the caller's output unchanged on a reported
 * failure.
 */
#include "core/TypeLibraryLayout.h"

#include <cstdint>
#include <cstring>
#include <limits>

namespace typelibrary {

namespace {

// Copies bytes because table fields need not be aligned: tagged records start at byte 21. The
// string must already reach at + 4, and the byte order is that of the machine.
void PutInt(std::string& out, std::size_t at, std::int32_t v) { std::memcpy(&out[at], &v, 4); }

std::int32_t GetInt(const std::string& bytes, std::size_t at) {
    std::int32_t v;
    std::memcpy(&v, bytes.data() + at, 4);
    return v;
}

bool Fail(std::string* error, const std::string& why) {
    if (error) *error = why;
    return false;
}

}  // namespace

bool HasTag(const std::string& bytes) {
    // Leaves out the terminating NUL, so the ten visible characters are compared and the rest of
    // the tag field is not examined.
    const std::size_t n = sizeof kTag - 1;
    return bytes.size() >= n && bytes.compare(0, n, kTag) == 0;
}

bool WriteLayout(const std::vector<TypeBlobs>& types, bool tagged, std::string& out, std::string* error) {
    const int limit = tagged ? kMaxTaggedTypes : kMaxUntaggedTypes;
    if (types.size() > static_cast<std::size_t>(limit))
        return Fail(error, "a library holds at most " + std::to_string(limit) + " types, not " +
                               std::to_string(types.size()));
    const std::size_t n = types.size();
    // Two tagged types need 20 + 1 + 32 = 53 bytes; the untagged table keeps its full size however
    // few types there are.
    const std::size_t header = tagged ? kTagBytes + 1 + kTypeRecordBytes * n : kUntaggedTableBytes;
    std::size_t total = header;
    for (const TypeBlobs& t : types) total += t.mesh.size() + t.image.size();
    // Bounding the total here is what makes the casts of offsets and sizes to 32 bits below
    // lossless.
    if (total > static_cast<std::size_t>(std::numeric_limits<std::int32_t>::max()))
        return Fail(error, "the library would be too large");

    // Zero filling gives unused table slots and the bytes around the tag and count a defined
    // value.
    std::string bytes(header, '\0');
    std::size_t position = header;
    for (std::size_t i = 0; i < n; ++i) {
        // Mesh offset, mesh size, image offset, image size. An untagged first type of 100 and 50
        // bytes gets 324, 100, 424, 50, and the next one starts at 474.
        const std::int32_t entry[4] = {static_cast<std::int32_t>(position), static_cast<std::int32_t>(types[i].mesh.size()),
                                       static_cast<std::int32_t>(position + types[i].mesh.size()),
                                       static_cast<std::int32_t>(types[i].image.size())};
        position += types[i].mesh.size() + types[i].image.size();
        if (tagged) {
            for (int k = 0; k < 4; ++k) PutInt(bytes, kTagBytes + 1 + kTypeRecordBytes * i + 4 * k, entry[k]);
        } else {
            // Four arrays of 20: mesh offsets, mesh sizes, image offsets, image sizes.
            for (int k = 0; k < 4; ++k) PutInt(bytes, 4 + 80 * k + 4 * i, entry[k]);
        }
    }
    if (tagged) {
        std::memcpy(&bytes[0], kTag, sizeof kTag - 1);
        bytes[kTagBytes] = static_cast<char>(n);
    } else {
        bytes[0] = static_cast<char>(n);
    }
    bytes.reserve(total);
    for (const TypeBlobs& t : types) bytes += t.mesh + t.image;
    out = std::move(bytes);
    return true;
}

bool ReadLayout(const std::string& bytes, std::size_t start, bool tagged, std::vector<TypeBlobs>& types,
                std::string* error) {
    if (start >= bytes.size()) return Fail(error, "the library has no type count");
    // Read as signed, so a byte of 128 or more turns negative and is refused: 200 becomes -56.
    const int count = static_cast<signed char>(bytes[start]);
    const int limit = tagged ? kMaxTaggedTypes : kMaxUntaggedTypes;
    if (count < 0 || count > limit) return Fail(error, "the type count " + std::to_string(count) + " is out of range");
    const std::size_t n = static_cast<std::size_t>(count);
    const std::size_t table = tagged ? 1 + kTypeRecordBytes * n : kUntaggedTableBytes;
    // The subtraction cannot wrap, since start was checked to lie inside the bytes.
    if (bytes.size() - start < table) return Fail(error, "the library's table is cut short");

    std::vector<TypeBlobs> read(n);
    std::size_t position = start + table;
    for (std::size_t i = 0; i < n; ++i) {
        // Sizes are the second and fourth fields of a tagged record, at +4 and +12. Untagged, they
        // are the second and fourth arrays, at 4 + 80 = 84 and 4 + 240 = 244.
        const std::int32_t meshSize =
            tagged ? GetInt(bytes, start + 1 + kTypeRecordBytes * i + 4) : GetInt(bytes, start + 84 + 4 * i);
        const std::int32_t imageSize =
            tagged ? GetInt(bytes, start + 1 + kTypeRecordBytes * i + 12) : GetInt(bytes, start + 244 + 4 * i);
        // The sign tests must come before the casts, which would turn a negative size into a huge
        // one. Position never passes the end, because each accepted pair fits in what remains, so
        // the subtraction cannot wrap.
        if (meshSize < 0 || imageSize < 0 ||
            static_cast<std::size_t>(meshSize) + static_cast<std::size_t>(imageSize) > bytes.size() - position)
            return Fail(error, "the blobs of type " + std::to_string(i) + " run past the end of the library");
        read[i].mesh = bytes.substr(position, static_cast<std::size_t>(meshSize));
        position += static_cast<std::size_t>(meshSize);
        read[i].image = bytes.substr(position, static_cast<std::size_t>(imageSize));
        position += static_cast<std::size_t>(imageSize);
    }
    types = std::move(read);
    return true;
}

}  // namespace typelibrary
