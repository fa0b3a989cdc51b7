// The verification code of a measured model: the jaw and the case id mixed
// with the step's digits, and from its last three digits the index of the
// verification word.
#pragma once

#include <string>

class PathInfo;

class CheckCode {
public:
    // How far the step's two digits are pulled apart when they are equal,
    // and how many words the index runs over.
    static constexpr int kEqualDigitsStep = 1;
    static constexpr int kModulus = 204;

    virtual ~CheckCode() = default;

    void Build(const PathInfo& info);
    const std::string& GetCode() const { return code; }
    // 0 to kModulus - 1.
    int GetWordIndex() const { return wordIndex; }

private:
    std::string code;
    int wordIndex = 0;
};
