#include "core/BarCodeInfo.h"

namespace {

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// A case id becomes one folder name below the base folder, so it must not be
// able to name another place.
bool IsPlainFolderName(const std::string& name) {
    if (name.empty()) return false;
    bool onlyDots = true;
    for (unsigned char c : name) {
        if (c < 0x20 || c == 0x7f || c == '/' || c == '\\' || c == ':') return false;
        if (c != '.') onlyDots = false;
    }
    return !onlyDots;
}

}  // namespace

bool BarCodeInfo::Parse(const std::string& code) {
    code_ = code;
    number_ = 0;
    caseId_.clear();
    lowerJaw_ = false;
    valid_ = false;
    if (code.size() != static_cast<std::size_t>(kLength)) return false;
    if (!IsDigit(code[5]) || !IsDigit(code[6]) || !IsDigit(code[7])) return false;
    const std::string caseId = code.substr(0, 5);
    if (!IsPlainFolderName(caseId)) return false;
    caseId_ = caseId;
    lowerJaw_ = code[5] != '0';
    number_ = (code[6] - '0') * 10 + (code[7] - '0');
    valid_ = true;
    return true;
}
