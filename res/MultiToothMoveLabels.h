// The words on the six multi-tooth move buttons, picture "multi<i>" for
// button 500 + i. Button 500 moves quadrants 1 and 4 along -X and 2 and 3
// along +X: with every frame's X pointing towards the previous slot, that is
// towards the midline on both sides, so it is the mesial button.
#pragma once

namespace resgen {

inline constexpr const char* kMultiToothMoveLabels[6] = {"Mesial", "Distal", "Lingual", "Buccal", "Intrude", "Extrude"};

}  // namespace resgen
