#include "core/FixedField.h"

#include "platform/text.h"

#include <cstring>

namespace fixedfield {

bool Put(char* field, std::size_t width, const std::string& utf8) {
    // A cut text or one with characters GBK lacks would name something else.
    if (utf8.find('\0') != std::string::npos || !text::WriteGbkField(field, width, utf8)) {
        std::memset(field, 0, width);
        return false;
    }
    return true;
}

std::optional<std::string> Get(const char* field, std::size_t width) {
    if (!std::memchr(field, 0, width)) return std::nullopt;
    bool ok = true;
    std::string utf8 = text::ReadGbkField(field, width, &ok);
    if (!ok) return std::nullopt;
    return utf8;
}

}  // namespace fixedfield
