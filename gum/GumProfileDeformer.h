// Moves the gum profiles of a jaw with its teeth. Every tooth has three
// profiles (cut positions 0 facing the previous tooth, 1 the middle, 2 facing
// the next tooth) of 18 points across the gum: 0 the far end on side 0, 8 and
// 9 the gum-line points, 17 the far end on side 1. A changed tooth's profiles
// follow its rotation and translation, faded from full at the gum line to
// nothing at the far ends, share part of the movement with the touching
// profile of a neighbour, rigidly carry the part of a translation beyond
// 1.5 mm, and are then smoothed between neighbouring teeth. The visiting order
// (ascending slots, positions 0-2, steps from the gum line outwards) is part
// of the result.
#pragma once

#include "core/VectorTypes.h"
#include "gum/GumArchView.h"
#include "gum/GumStation.h"

#include <cstdint>

namespace gum {

struct GumProfile {
    static constexpr int kPoints = 18;
    // Zero until cut: a position without a profile still moves and is
    // drawn from the same values on every run.
    Vector3f points[kPoints] = {};
};

// The profile tables of a gum surface, per slot and cut position.
struct GumProfileTables {
    static constexpr int kSlots = 40;
    GumProfile local[kSlots][3];    // in the tooth's own mesh coordinates
    GumProfile rest[kSlots][3];     // in the scene when the teeth were last cut
    GumProfile current[kSlots][3];  // deformed, in the scene
    std::uint8_t changed[kSlots] = {};
    int states[kSlots] = {};  // 0 nothing pending, 1 extracted, 2 restored
};

class GumProfileDeformer {
public:
    // stations: the 20 stations of each jaw (index 0 upper, 1 lower); the
    // four point tables of the stations of the teeth it moves are written.
    GumProfileDeformer(IGumArch& arch, GumProfileTables& tables, GumStation* const (&stations)[2][20])
        : arch_(arch), t_(tables), stations_(stations) {}

    void DeformGumProfiles(int jaw);

private:
    void MoveTooth(int jaw, int slot, int first, int last);
    void Smooth(int jaw, int last);
    void WriteStation(int jaw, int slot, int entry, const GumProfile& profile);

    IGumArch& arch_;
    GumProfileTables& t_;
    GumStation* const (&stations_)[2][20];
};

}  // namespace gum
