// Numbers read from XML attributes and other text the way atof reads them in
// the C locale, whatever locale the process runs in.
#pragma once

#include <charconv>
#include <cmath>
#include <cstddef>
#include <string>
#include <string_view>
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

// The number that starts the text as atof reads it (leading blanks and a '+'
// skipped, text after the number left), for readers of case files: false
// when that number is not finite ("nan", "inf", "infinity" in any case) or
// lies beyond the type's range. No number at all reads as 0. *end, when
// given, is where the number ends (0 when there is none).
template <typename T>
bool FiniteNumberC(std::string_view text, T& value, std::size_t* end = nullptr) {
    std::size_t i = 0;
    while (i < text.size() && (text[i] == ' ' || (text[i] >= '\t' && text[i] <= '\r'))) ++i;
    if (i < text.size() && text[i] == '+') ++i;
    T v = 0;
    const auto result = std::from_chars(text.data() + i, text.data() + text.size(), v);
    if (result.ec == std::errc::invalid_argument) {
        value = 0;
        if (end) *end = 0;
        return true;
    }
    if (result.ec != std::errc() || !std::isfinite(static_cast<double>(v))) return false;
    value = v;
    if (end) *end = static_cast<std::size_t>(result.ptr - text.data());
    return true;
}

// The attribute's text as FiniteNumberC reads it, for readers of case files:
// false when the text starts with no number or the number is not finite.
// Templated on the document type so that this header needs none.
template <typename Document, typename T>
bool NumberAttribute(const Document& doc, const char* name, T& value) {
    std::size_t end = 0;
    return FiniteNumberC(doc.GetAttribute(name), value, &end) && end > 0;
}

// A number as "%f" prints it (six decimals) in the C locale, whatever locale
// the process runs in.
inline std::string FixedC(double value) {
    char buffer[400];
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::fixed, 6);
    return std::string(buffer, result.ptr);
}
