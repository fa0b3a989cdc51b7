// Fixed-width, NUL-terminated text fields of the binary packages. Text is
// UTF-8 in memory and GBK (code page 936) inside the field.
#pragma once

#include <cstddef>
#include <optional>
#include <string>

namespace fixedfield {

// Writes the text and zero-fills the rest of the field. False (field zeroed)
// when the text has no GBK form or its bytes and the NUL do not fit.
bool Put(char* field, std::size_t width, const std::string& utf8);

// The text up to the first NUL; nothing when the field holds no NUL or its
// bytes are not GBK.
std::optional<std::string> Get(const char* field, std::size_t width);

}  // namespace fixedfield
