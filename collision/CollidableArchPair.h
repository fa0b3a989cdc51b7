// The two jaws of a case as the collision engine sees them; owns both.
#pragma once

#include "collision/CollidableArch.h"

class CollidableArchPair {
public:
    CollidableArchPair() = default;
    ~CollidableArchPair() {
        delete Upper;
        delete Lower;
    }
    CollidableArchPair(const CollidableArchPair&) = delete;
    CollidableArchPair& operator=(const CollidableArchPair&) = delete;

    // Each setter takes ownership of the arch (replacing and deleting any earlier one).
    void SetUpper(CollidableArch* arch) {
        if (arch != Upper) delete Upper;
        Upper = arch;
    }
    void SetLower(CollidableArch* arch) {
        if (arch != Lower) delete Lower;
        Lower = arch;
    }
    CollidableArch* GetUpper() const { return Upper; }
    CollidableArch* GetLower() const { return Lower; }

private:
    CollidableArch* Upper = nullptr;
    CollidableArch* Lower = nullptr;
};
