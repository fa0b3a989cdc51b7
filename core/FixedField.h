// Fixed-width, NUL-terminated text fields of the binary packages, held to be
// exact: a text that does not fit whole is refused rather than cut, and a
// field without its NUL or with bytes that are not GBK reads as nothing.
#pragma once

#include <cstddef>
#include <optional>
#include <string>

namespace fixedfield {

// Writes the text (GBK) and zero-fills the rest of the field. False, with the
// field zeroed, when the text and its NUL do not fit or GBK cannot hold it.
bool Put(char* field, std::size_t width, const std::string& utf8);

// The text up to the first NUL, as UTF-8.
std::optional<std::string> Get(const char* field, std::size_t width);

}  // namespace fixedfield
