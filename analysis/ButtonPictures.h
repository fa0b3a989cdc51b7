// The pictures of the analysis windows' arrow buttons, drawn rather than
// loaded: an arrow along a direction (degrees, 0 right, counter-clockwise),
// straight or turning.
#pragma once

class QPixmap;

namespace buttonpictures {

QPixmap Arrow(double angle, bool turning, int size);

}  // namespace buttonpictures
