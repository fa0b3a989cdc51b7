// A number typed into a dialog's field. The text is read in the C locale,
// blanks around it allowed and nothing else: "12abc", letters, an empty field
// or a number outside the field's range are refused, never read as 0.
#pragma once

#include <optional>
#include <string>
#include <string_view>

class QLineEdit;

namespace numberfield {

// The whole number the text holds, when it lies within [low, high].
std::optional<long long> ParseWhole(std::string_view text, long long low, long long high);
// The finite decimal number the text holds, when it lies within [low, high].
std::optional<double> ParseReal(std::string_view text, double low, double high);

// What the user is told about a refused field, naming it and its range.
std::string WholeRefusal(const std::string& field, long long low, long long high);
std::string RealRefusal(const std::string& field, double low, double high);

// Reads the edit. A refused text is said in a message box naming the field;
// the edit then takes the focus with its text selected, and false is
// returned with value untouched.
bool ReadWhole(QLineEdit* edit, const std::string& field, int low, int high, int& value);
bool ReadReal(QLineEdit* edit, const std::string& field, double low, double high, double& value);
bool ReadReal(QLineEdit* edit, const std::string& field, double low, double high, float& value);

}  // namespace numberfield
