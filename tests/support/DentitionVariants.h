// Dentitions that differ from one case the way real scans of other mouths
// differ: crowns opened higher or lower above their cervical end, an opened
// border left ragged by the segmentation, coarser and finer meshes, crowns
// standing turned and tipped, the whole mouth mirrored left to right. Made
// from a case read into memory, before its arch model is built.
#pragma once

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
};

// Remakes the crowns of the case in place; the same seed gives the same
// ragged borders and turns. False with *error when a crown could not be
// remade (a crown opened above its own top, say).
bool MakeDentitionVariant(ToothDataFile& file, DentitionVariant variant, unsigned seed, std::string* error);

// The slot a tooth takes in the mirrored mouth: upper 1..16 and lower
// 17..32 each read the other way round.
int MirroredSlot(int slot);

}  // namespace testsupport
