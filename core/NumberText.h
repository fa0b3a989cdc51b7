// Numbers read from XML attributes and other text the way atof reads them in
// the C locale, whatever locale the process runs in.
#pragma once

#include <charconv>
#include <string>
#include <system_error>

// Leading blanks skipped, a leading '+' allowed, trailing text ignored; 0 when
// no number starts the text.
inline double AtofC(const std::string& text) {
    std::size_t i = 0;
    while (i < text.size() && (text[i] == ' ' || (text[i] >= '\t' && text[i] <= '\r'))) ++i;
    if (i < text.size() && text[i] == '+') ++i;
    double value = 0.0;
    const auto result = std::from_chars(text.data() + i, text.data() + text.size(), value);
    return result.ec == std::errc() ? value : 0.0;
}
