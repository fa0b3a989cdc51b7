// Where a gum surface's skinned grid meets its closing caps. The caps
// close each end with a fan from the end column's first point and the bottom
// with a strip between the first and the last row; both only close the gum
// cleanly when the grid leaves them at an open angle.
#pragma once

namespace gum {

// grid: rows x columns points (x, y, z each) stored row by row, row 0 on the
// front base line, row rows - 1 on the back one, columns 0 and columns - 1 on
// the end caps.
// - Each end column is laid on the plane through its two base points and its
//   middle: a twisted column makes its fan fold and the grid beside it pass
//   through the fan.
// - The flanks stand on their base lines: where a flank runs out onto its
//   base line flatter than the bottom allows (the lower gum's floor slopes
//   gently out to a back line far behind the teeth), its last row is raised
//   about the base line, so the flank and the bottom meet at an open angle.
void ShapeGumSkinEnds(float* grid, int rows, int columns);

}  // namespace gum
