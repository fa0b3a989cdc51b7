// What the plan package writer asks of the readers above it: whether a file
// it is about to pack reads back, so that no package holds a file the
// receiving program would refuse.
#pragma once

#include <string>

class IPlanPackageInputs {
public:
    // The entries of a package, in their order.
    enum Entry { kUpperPlan = 0, kLowerPlan = 1, kNotes = 2, kAttachments = 3 };

    virtual ~IPlanPackageInputs() = default;
    // False, with the reader's message naming `path`, when the reader of
    // that entry's file refuses the bytes.
    virtual bool Check(int entry, const std::string& path, const std::string& bytes, std::string* message) = 0;
};
