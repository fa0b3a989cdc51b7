// A production bar code: five characters of case id, one jaw digit (0 upper,
// any other digit lower) and a two-digit treatment step, e.g. "A12B3107".
#pragma once

#include <string>

class BarCodeInfo {
public:
    static constexpr int kLength = 8;

    BarCodeInfo() = default;
    virtual ~BarCodeInfo() = default;

    // Splits the code. Returns false and clears every part when the code is
    // not eight characters, when the jaw or step characters are not digits,
    // or when the case id could not name a folder of its own (separators,
    // drive colons, control characters, a name of dots only).
    bool Parse(const std::string& code);

    bool IsValid() const { return valid_; }
    const std::string& GetCode() const { return code_; }
    int GetNumber() const { return number_; }
    std::string GetCaseId() const { return caseId_; }
    bool IsLowerJaw() const { return lowerJaw_; }

private:
    std::string code_;
    int number_ = 0;
    std::string caseId_;
    bool lowerJaw_ = false;
    bool valid_ = false;
};
