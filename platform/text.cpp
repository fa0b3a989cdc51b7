// Conversions through iconv, replacing what cannot be converted rather than
// failing the whole text.
#include "platform/text.h"

#include <bit>
#include <cerrno>
#include <cstring>
#include <iconv.h>
#include <stdexcept>

namespace text {
namespace {

constexpr const char* kGbk = "GBK";
constexpr const char* kUtf8 = "UTF-8";
// The byte order is named outright because plain "UTF-16" lets iconv add a byte order mark, which
// ToU16 would copy into the result as text.
constexpr const char* kUtf16 = std::endian::native == std::endian::little ? "UTF-16LE" : "UTF-16BE";

// Length of the input unit to skip when iconv stops at a bad sequence.
using SkipFn = std::size_t (*)(const unsigned char* p, std::size_t left);

std::size_t SkipGbk(const unsigned char* p, std::size_t left) {
    // A valid lead byte with a valid trail byte that the table lacks: skip the pair.
    if (left >= 2 && p[0] >= 0x81 && p[0] <= 0xFE && p[1] >= 0x40 && p[1] <= 0xFE && p[1] != 0x7F) return 2;
    // Anything else loses only its first byte: in B0 0A the stray lead byte is replaced and the
    // newline still converts.
    return 1;
}

// The lead byte gives the length, and the whole of it is skipped only when its continuation bytes
// are there: E4 BD A0 gives 3, but E4 41 42 gives 1, so "AB" is still converted.
std::size_t SkipUtf8(const unsigned char* p, std::size_t left) {
    std::size_t n = 0;
    if (p[0] >= 0xC2 && p[0] <= 0xDF) n = 2;
    else if (p[0] >= 0xE0 && p[0] <= 0xEF) n = 3;
    else if (p[0] >= 0xF0 && p[0] <= 0xF4) n = 4;
    if (n == 0 || n > left) return 1;
    for (std::size_t i = 1; i < n; ++i)
        if ((p[i] & 0xC0) != 0x80) return 1;
    return n;  // a well-formed character the target cannot hold
}

// A surrogate pair is one character, so it is skipped as 4 bytes and gets one replacement; a lone
// surrogate is skipped as 2.
std::size_t SkipUtf16(const unsigned char* p, std::size_t left) {
    if (left < 2) return left;
    char16_t c;
    std::memcpy(&c, p, 2);
    if (c >= 0xD800 && c <= 0xDBFF && left >= 4) {
        char16_t d;
        std::memcpy(&d, p + 2, 2);
        if (d >= 0xDC00 && d <= 0xDFFF) return 4;
    }
    return 2;
}

std::string Convert(const char* to, const char* from, const void* data, std::size_t size, SkipFn skip,
                    std::string_view replacement, bool* ok) {
    // Set before the early return, so empty input also reports success.
    if (ok) *ok = true;
    std::string out;
    if (size == 0) return out;
    iconv_t cd = iconv_open(to, from);
    if (cd == reinterpret_cast<iconv_t>(-1))
        throw std::runtime_error(std::string("text conversion not available: ") + from + " to " + to);
    char* in = const_cast<char*>(static_cast<const char*>(data));
    std::size_t inLeft = size;
    // Room for the usual case: 2 GBK bytes become 3 of UTF-8, and 1 UTF-8 byte becomes 2 of
    // UTF-16. Replacements can need more, since one bad GBK byte becomes 3 bytes, so the loop can
    // still grow the buffer.
    out.resize(size * 2 + 16);
    std::size_t used = 0;
    while (inLeft > 0) {
        // Worked out afresh each round, because a resize may have moved the buffer.
        char* dst = out.data() + used;
        std::size_t outLeft = out.size() - used;
        std::size_t r = iconv(cd, &in, &inLeft, &dst, &outLeft);
        used = out.size() - outLeft;
        if (r != static_cast<std::size_t>(-1)) break;
        // Only the output ran out. iconv has already moved in and inLeft past what it converted,
        // so the next round goes on from there.
        if (errno == E2BIG) {
            out.resize(out.size() * 2);
            continue;
        }
        // EILSEQ (bad or unmappable sequence) or EINVAL (cut short at the end).
        if (ok) *ok = false;
        // EINVAL means the input ends inside a character, so the whole remainder goes for a single
        // replacement. For EILSEQ the skip function of the source encoding decides how much to
        // drop.
        std::size_t n = errno == EINVAL ? inLeft : skip(reinterpret_cast<const unsigned char*>(in), inLeft);
        in += n;
        inLeft -= n;
        if (out.size() - used < replacement.size()) out.resize(out.size() * 2 + replacement.size());
        std::memcpy(out.data() + used, replacement.data(), replacement.size());
        used += replacement.size();
        // Puts the converter back in its initial state, since the input pointer was moved by hand.
        iconv(cd, nullptr, nullptr, nullptr, nullptr);
    }
    iconv_close(cd);
    out.resize(used);
    return out;
}

const std::string kUtf8Replacement = "\xEF\xBF\xBD";
std::string Utf16Replacement() {
    char16_t c = 0xFFFD;
    return std::string(reinterpret_cast<const char*>(&c), 2);
}

// Copies with memcpy because a char buffer promises no alignment for char16_t.
std::u16string ToU16(const std::string& bytes) {
    std::u16string s(bytes.size() / 2, u'\0');
    std::memcpy(s.data(), bytes.data(), s.size() * 2);
    return s;
}

}  // namespace

std::string GbkToUtf8(std::string_view gbk, bool* ok) {
    return Convert(kUtf8, kGbk, gbk.data(), gbk.size(), SkipGbk, kUtf8Replacement, ok);
}

std::string Utf8ToGbk(std::string_view utf8, bool* ok) {
    return Convert(kGbk, kUtf8, utf8.data(), utf8.size(), SkipUtf8, "?", ok);
}

std::u16string Utf8ToUtf16(std::string_view utf8, bool* ok) {
    return ToU16(Convert(kUtf16, kUtf8, utf8.data(), utf8.size(), SkipUtf8, Utf16Replacement(), ok));
}

std::string Utf16ToUtf8(std::u16string_view utf16, bool* ok) {
    return Convert(kUtf8, kUtf16, utf16.data(), utf16.size() * 2, SkipUtf16, kUtf8Replacement, ok);
}

std::u16string GbkToUtf16(std::string_view gbk, bool* ok) {
    return ToU16(Convert(kUtf16, kGbk, gbk.data(), gbk.size(), SkipGbk, Utf16Replacement(), ok));
}

std::string Utf16ToGbk(std::u16string_view utf16, bool* ok) {
    return Convert(kGbk, kUtf16, utf16.data(), utf16.size() * 2, SkipUtf16, "?", ok);
}

// For 41 D6 D0 CE C4 and maxBytes 4 the result is 3: the second pair would end at 5. A lead byte
// that ends the input is left out too.
std::size_t GbkPrefixLength(std::string_view gbk, std::size_t maxBytes) {
    std::size_t i = 0;
    while (i < gbk.size()) {
        auto b = static_cast<unsigned char>(gbk[i]);
        std::size_t n = (b >= 0x81 && b <= 0xFE) ? 2 : 1;
        if (i + n > maxBytes || i + n > gbk.size()) break;
        i += n;
    }
    return i;
}

// With no room even for the NUL, nothing is written and only an empty text counts as stored.
bool WriteGbkField(char* field, std::size_t size, std::string_view utf8) {
    if (size == 0) return utf8.empty();
    bool ok = true;
    std::string gbk = Utf8ToGbk(utf8, &ok);
    std::size_t n = GbkPrefixLength(gbk, size - 1);
    std::memset(field, 0, size);
    std::memcpy(field, gbk.data(), n);
    return ok && n == gbk.size();
}

std::string ReadGbkField(const char* field, std::size_t size, bool* ok) {
    // The search is bounded by size, so a field filled to its last byte is not read past its end.
    const void* nul = std::memchr(field, 0, size);
    std::size_t n = nul ? static_cast<std::size_t>(static_cast<const char*>(nul) - field) : size;
    return GbkToUtf8(std::string_view(field, n), ok);
}

std::string AsciiLower(std::string_view s) {
    std::string r(s);
    for (char& c : r)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    return r;
}

std::vector<std::string> SplitNonEmpty(std::string_view s, std::string_view separators) {
    std::vector<std::string> parts;
    std::string cur;
    for (char c : s) {
        if (separators.find(c) != std::string_view::npos) {
            // A moved-from string has no specified content, hence the clear below. With separator
            // "\\", the text "\\a\\\\b" gives "a" and "b".
            if (!cur.empty()) parts.push_back(std::move(cur));
            cur.clear();
        } else {
            cur += c;
        }
    }
    if (!cur.empty()) parts.push_back(std::move(cur));
    return parts;
}

// Bytes outside A to Z must match exactly, so accented or Chinese letters in UTF-8 are not folded.
bool EqualsIgnoreAsciiCase(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        char x = a[i], y = b[i];
        if (x >= 'A' && x <= 'Z') x = static_cast<char>(x - 'A' + 'a');
        if (y >= 'A' && y <= 'Z') y = static_cast<char>(y - 'A' + 'a');
        if (x != y) return false;
    }
    return true;
}

}  // namespace text
