// The flanks of a skinned gum grid: the gum out beyond each column's rims,
// down to its base line.
#pragma once

#include "core/VectorTypes.h"

namespace gum {

// grid: rows x columns points (x, y, z each) stored row by row, row 0 on the
// front base line, row rows - 1 on the back one, columns 0 and columns - 1 on
// the end caps; up: the jaw's biting direction (unit).
// Out from each inner column's rims towards its base line the gum never
// climbs back towards the crowns: a point standing higher along `up` than
// the rows between it and its rim goes down along `up` to their lowest;
// more than 2 mm out across the arch from the rim, less a fall of 0.25 mm
// per mm of its step out beyond that, yet no lower than its base line. A
// column laid through a crown turned across the arch cuts the skin aslant
// and would else carry a lobe of the gum up beside the crown; held level
// instead, the flank would stand out as a shelf at the gum line's height.
void KeepFlanksFalling(float* grid, int rows, int columns, const Vector3d& up);

}  // namespace gum
