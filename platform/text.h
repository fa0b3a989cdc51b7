// Text encodings. In memory every text is UTF-8 in a std::string; the old
// multibyte code page (GBK, code page 936) exists only in files and in the
// fixed-size text fields of the binary file forms.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace text {

// GBK bytes to UTF-8. A byte sequence that is not GBK becomes U+FFFD (one per
// bad byte) and *ok (when given) is set to false; the rest still converts.
std::string GbkToUtf8(std::string_view gbk, bool* ok = nullptr);

// UTF-8 to GBK. A character GBK cannot hold, or a malformed UTF-8 byte,
// becomes '?' and *ok (when given) is set to false.
std::string Utf8ToGbk(std::string_view utf8, bool* ok = nullptr);

// UTF-8 to and from UTF-16 (host byte order), for APIs that take wide text.
// Malformed input is replaced (U+FFFD) and reported through *ok.
std::u16string Utf8ToUtf16(std::string_view utf8, bool* ok = nullptr);
std::string Utf16ToUtf8(std::u16string_view utf16, bool* ok = nullptr);
std::u16string GbkToUtf16(std::string_view gbk, bool* ok = nullptr);
std::string Utf16ToGbk(std::u16string_view utf16, bool* ok = nullptr);

// The longest prefix of GBK bytes of at most maxBytes bytes that ends on a
// character boundary (a lead byte is never kept without its trail byte).
std::size_t GbkPrefixLength(std::string_view gbk, std::size_t maxBytes);

// A fixed-size NUL-terminated field of `size` bytes: the text in GBK, cut on
// a character boundary so that it leaves room for the NUL, the rest zeros.
// Returns false when the text had to be cut or held characters GBK lacks.
bool WriteGbkField(char* field, std::size_t size, std::string_view utf8);

// The text of such a field (up to its first NUL, or all `size` bytes when it
// has none), as UTF-8.
std::string ReadGbkField(const char* field, std::size_t size, bool* ok = nullptr);

// ASCII-only case folding and comparison (file and registry names).
std::string AsciiLower(std::string_view s);
bool EqualsIgnoreAsciiCase(std::string_view a, std::string_view b);

// The pieces of `s` between any of the `separators` characters, empty pieces
// left out (path and registry key components).
std::vector<std::string> SplitNonEmpty(std::string_view s, std::string_view separators);

}  // namespace text
