// The two jaws of a case as the collision engine sees them; owns both.
#pragma once

#include "collision/CollidableArch.h"

#include <memory>

class CollidableArchPair {
public:
    // Each setter replaces the jaw held before.
    void SetUpper(std::unique_ptr<CollidableArch> arch) { Upper = std::move(arch); }
    void SetLower(std::unique_ptr<CollidableArch> arch) { Lower = std::move(arch); }
    CollidableArch* GetUpper() const { return Upper.get(); }
    CollidableArch* GetLower() const { return Lower.get(); }

private:
    std::unique_ptr<CollidableArch> Upper;
    std::unique_ptr<CollidableArch> Lower;
};
