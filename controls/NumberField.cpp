/*
 * Reads numbers from edit fields: the text is trimmed, parsed in full and checked against
 * inclusive bounds. On failure the user sees a message naming the field and its range, and the
 * field is selected for retyping. The caller's value changes only on success.
 */
#include "controls/NumberField.h"

#include "platform/ui.h"

#include <QLineEdit>

#include <charconv>
#include <cmath>
#include <cstdio>

namespace numberfield {
namespace {

std::string_view Trimmed(std::string_view text) {
    const char* blanks = " \t\r\n";
    const auto first = text.find_first_not_of(blanks);
    if (first == std::string_view::npos) return {};
    return text.substr(first, text.find_last_not_of(blanks) - first + 1);
}

// from_chars takes no '+'; a typed one is allowed, once.
std::string_view WithoutPlus(std::string_view text) {
    // "+5" becomes "5". "+-5" keeps its plus and "++5" loses only one, so the parser refuses both;
    // a lone "+" ends up empty and is refused as well.
    if (!text.empty() && text.front() == '+' && (text.size() < 2 || text[1] != '-')) text.remove_prefix(1);
    return text;
}

std::string Shown(double v) {
    char text[64];
    std::snprintf(text, sizeof text, "%g", v);
    return text;
}

// Returns false in each case, so a reader can report and fail in one statement.
bool Refuse(QLineEdit* edit, const std::string& message) {
    AppMessageBox(message, MB_OK | MB_ICONWARNING);
    if (edit) {
        edit->setFocus();
        edit->selectAll();
    }
    return false;
}

std::string TextOf(const QLineEdit* edit) { return edit ? edit->text().toStdString() : std::string(); }

}  // namespace

std::optional<long long> ParseWhole(std::string_view text, long long low, long long high) {
    const std::string_view t = WithoutPlus(Trimmed(text));
    long long v = 0;
    const auto result = std::from_chars(t.data(), t.data() + t.size(), v);
    // Parsing stops at the first character that does not fit, so "12x" yields 12 with the end not
    // reached and is refused. Numbers too big for the type come back as an error.
    if (t.empty() || result.ec != std::errc() || result.ptr != t.data() + t.size()) return std::nullopt;
    if (v < low || v > high) return std::nullopt;
    return v;
}

std::optional<double> ParseReal(std::string_view text, double low, double high) {
    const std::string_view t = WithoutPlus(Trimmed(text));
    double v = 0;
    // "inf" and "nan" parse, and are refused as not finite below.
    const auto result = std::from_chars(t.data(), t.data() + t.size(), v);
    if (t.empty() || result.ec != std::errc() || result.ptr != t.data() + t.size()) return std::nullopt;
    // The finite test is needed for NaN, which compares false with both bounds and would otherwise
    // pass.
    if (!std::isfinite(v) || v < low || v > high) return std::nullopt;
    return v;
}

std::string WholeRefusal(const std::string& field, long long low, long long high) {
    return "\"" + field + "\" must be a whole number from " + std::to_string(low) + " to " + std::to_string(high) +
           ".";
}

std::string RealRefusal(const std::string& field, double low, double high) {
    return "\"" + field + "\" must be a number from " + Shown(low) + " to " + Shown(high) + ".";
}

bool ReadWhole(QLineEdit* edit, const std::string& field, int low, int high, int& value) {
    // A null edit reads as empty text and is refused with the message.
    const std::optional<long long> v = ParseWhole(TextOf(edit), low, high);
    if (!v) return Refuse(edit, WholeRefusal(field, low, high));
    // Both bounds are ints, so the narrowing cannot overflow.
    value = static_cast<int>(*v);
    return true;
}

bool ReadReal(QLineEdit* edit, const std::string& field, double low, double high, double& value) {
    const std::optional<double> v = ParseReal(TextOf(edit), low, high);
    if (!v) return Refuse(edit, RealRefusal(field, low, high));
    value = *v;
    return true;
}

bool ReadReal(QLineEdit* edit, const std::string& field, double low, double high, float& value) {
    // The bounds are checked in double precision before the value is rounded to float.
    double v = 0;
    if (!ReadReal(edit, field, low, high, v)) return false;
    value = static_cast<float>(v);
    return true;
}

}  // namespace numberfield
