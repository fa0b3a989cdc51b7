/*
 * Compares a given case name with that of the open case and words the refusal when they differ.
 */
#include "core/OpenCaseInfo.h"

bool OpenCaseInfo::CheckCase(const std::string& name, int kind, std::string* message) const {
    // A name of blanks alone trims to the empty string instead of passing npos to substr.
    const std::size_t first = name.find_first_not_of(" \t\r\n");
    const std::string trimmed =
        first == std::string::npos ? std::string() : name.substr(first, name.find_last_not_of(" \t\r\n") - first + 1);
    if (trimmed == GetCaseName()) return true;
    // A null message is allowed when only the answer matters; on a match the text stays untouched.
    if (message) {
        switch (kind) {
        case kInitialData:
            *message = "This initial data belongs to case " + trimmed +
                       " initial data,treatment plan cannot be created";
            break;
        case kBookmark:
            *message = "This bookmark data belongs to case " + trimmed +
                       " bookmark data,treatment plan cannot be created";
            break;
        case kData:
            *message = "This data belongs to case " + trimmed + " data";
            break;
        default:
            *message = "This treatment plan belongs to case " + trimmed + " treatment plan,cannot be unpacked";
            break;
        }
    }
    return false;
}
