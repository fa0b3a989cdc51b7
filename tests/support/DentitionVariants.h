// Dentitions that differ from one case the way real scans of other mouths
// differ: crowns opened higher or lower above their cervical end, an opened
// border left ragged by the segmentation, coarser and finer meshes, crowns
// standing turned and tipped, the whole mouth mirrored left to right, crowns
// opened along a tilted, wavy line; and mouths that stand otherwise: crowded
// teeth turned and moved out of the arch, last molars leaning, arches wider
// and narrower, lower incisors leaning forward, premolars taken out, crowns
// of uneven sizes in an arch swung on one side with a molar missing. Made from a case read into memory, before its
// arch model is built.
#pragma once

#include "core/VectorTypes.h"

#include <string>

class ToothDataFile;

namespace testsupport {

enum class DentitionVariant {
    OpenedHalfMm,   // each crown opened 0.5 mm above its lowest point
    OpenedOneMm,    // ... 1 mm
    OpenedTwoMm,    // ... 2 mm
    RaggedBorder,   // a few triangles of the opened border ring taken away
    Decimated,      // half the triangles
    Subdivided,     // twice the triangles
    TurnedAndTipped,  // each crown turned up to 8 degrees about its axis and tipped up to 5
    Mirrored,       // left and right swapped, each crown in its mirrored slot
    Crowded,        // canines blocked out 2 mm buccally; single teeth turned up to 30 degrees and moved up to 2 mm
    LastMolarsTippedMesially,  // each jaw's end teeth leaning 15 degrees towards their neighbour
    LastMolarsTippedDistally,  // ... 15 degrees away from it
    WiderArch,      // each jaw's teeth moved apart across the arch: 10% wider
    NarrowerArch,   // ... together: 10% narrower
    LowerIncisorsTippedForward,  // the four lower incisors leaning 15 degrees towards the lip
    PremolarsMissing,  // the first premolar of each side of each jaw taken out: an extraction gap
    CrowdedAndMolarsTipped,  // Crowded and LastMolarsTippedMesially at once
    WavyCervicalCut,  // each crown opened along a tilted, wavy line instead of a plane
    UnevenMouth,      // crowns sized up to 15% apart one by one, one side of each arch swung
                      // about its middle, a lower first molar missing
};

struct DentitionVariantName {
    DentitionVariant variant;
    const char* name;
};
inline constexpr DentitionVariantName kDentitionVariants[] = {
    {DentitionVariant::OpenedHalfMm, "OpenedHalfMm"},   {DentitionVariant::OpenedOneMm, "OpenedOneMm"},
    {DentitionVariant::OpenedTwoMm, "OpenedTwoMm"},     {DentitionVariant::RaggedBorder, "RaggedBorder"},
    {DentitionVariant::Decimated, "Decimated"},         {DentitionVariant::Subdivided, "Subdivided"},
    {DentitionVariant::TurnedAndTipped, "TurnedAndTipped"}, {DentitionVariant::Mirrored, "Mirrored"},
    {DentitionVariant::Crowded, "Crowded"},
    {DentitionVariant::LastMolarsTippedMesially, "LastMolarsTippedMesially"},
    {DentitionVariant::LastMolarsTippedDistally, "LastMolarsTippedDistally"},
    {DentitionVariant::WiderArch, "WiderArch"},
    {DentitionVariant::NarrowerArch, "NarrowerArch"},
    {DentitionVariant::LowerIncisorsTippedForward, "LowerIncisorsTippedForward"},
    {DentitionVariant::PremolarsMissing, "PremolarsMissing"},
    {DentitionVariant::CrowdedAndMolarsTipped, "CrowdedAndMolarsTipped"},
};
// Dentitions the gum is not yet fitted to: kept apart from the list above
// until its fit holds on them.
inline constexpr DentitionVariantName kUnfittedDentitionVariants[] = {
    {DentitionVariant::WavyCervicalCut, "WavyCervicalCut"},
    {DentitionVariant::UnevenMouth, "UnevenMouth"},
};

// Bounds of the mouths made otherwise.
inline constexpr double kCrowdedMaxTurn = 30.0;   // degrees about a crown's own axis
inline constexpr double kCrowdedMaxShift = 2.0;   // mm buccally or lingually
inline constexpr double kMolarTip = 15.0;         // degrees
inline constexpr double kIncisorTip = 15.0;       // degrees
inline constexpr double kArchWidthChange = 0.10;  // share of the arch's width
// A crown leans about a point this far below its lowest point, in its root.
inline constexpr double kTipPivotDepth = 5.0;
// The wavy cut: this high above the top of the crown's open border (its
// lowest point when it is closed) at its middle,
// rising this many degrees along the crown's mesio-distal axis, and waving
// this far up and down, this many times round the crown.
inline constexpr double kWavyCutHeight = 1.5;     // mm
inline constexpr double kWavyCutTilt = 10.0;      // degrees
inline constexpr double kWavyCutAmplitude = 0.3;  // mm
inline constexpr int kWavyCutWaves = 3;
// The uneven mouth: crowns sized within this share of their own size, and
// the patient's left side of each arch swung this far about the arch's
// middle.
inline constexpr double kCrownSizeChange = 0.15;  // share
inline constexpr double kArchSwing = 5.0;         // degrees

// The height above that base at which the wavy cut opens the crown,
// at a point of the crown; the crown's biting axis `up`, its mesio-distal
// axis `along` (across `up`) and the middle of its points `middle` set it.
double WavyCutHeight(const Vector3d& p, const Vector3d& up, const Vector3d& along, const Vector3d& middle);

// Place of a slot counted from the midline: 1 central incisor .. 8 third
// molar; 0 for a slot outside both jaws.
int PlaceFromMidline(int slot);

// Remakes the crowns of the case in place; the same seed gives the same
// ragged borders and turns. False with *error when a crown could not be
// remade (a crown opened above its own top, say).
bool MakeDentitionVariant(ToothDataFile& file, DentitionVariant variant, unsigned seed, std::string* error);

// The slot a tooth takes in the mirrored mouth: upper 1..16 and lower
// 17..32 each read the other way round.
int MirroredSlot(int slot);

}  // namespace testsupport
