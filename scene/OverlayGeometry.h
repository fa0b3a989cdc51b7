// Small helpers the in-scene tools share for their rectangles.
#pragma once

#include "scene/BitmapImageActor.h"
#include "scene/ImageButton.h"

#include <vtkSmartPointer.h>

#include <charconv>
#include <string>

class ToothRenderer;
class vtkPolyDataMapper;

namespace overlay {

// xmin, xmax, ymin, ymax, zmin, zmax of a button's normal picture.
inline const double* NormalBounds(ImageButton& button) { return button.GetActor(0)->GetBounds(); }

// True while the picture has an image (the bounds of an empty one are unset).
inline bool HasBounds(ImageButton& button) {
    const double* b = NormalBounds(button);
    return b && b[0] <= b[1];
}

// left, top, right, bottom spanned by two buttons' normal pictures: from the
// lower left corner of one to the upper right corner of the other, or from
// the upper left corner of one to the lower right corner of the other.
void SpanLowerLeftToUpperRight(ImageButton& lowerLeft, ImageButton& upperRight, int rect[4]);
void SpanUpperLeftToLowerRight(ImageButton& upperLeft, ImageButton& lowerRight, int rect[4]);

// The multi-tooth move buttons' layout: button i in column i % 2 (x - 20,
// x + 90) and row i / 2 (y, y - 45, y - 90).
void PlaceMultiToothButtons(ImageButton* buttons, int count, float x, float y, float z);
// The reference-state tool's rectangle from its layout point:
// (x, y + 200, x + 200, y - 600), truncated.
void ReferenceStateBounds(float x, float y, int rect[4]);

// Image index of the button becomes the package's picture of that name
// (none without a renderer or such a picture).
void SetButtonImage(ImageButton& button, int index, ToothRenderer* renderer, const std::string& name);

// A new mapper drawing the package's mesh of that name; it draws nothing
// without one.
vtkSmartPointer<vtkPolyDataMapper> NewMeshMapper(ToothRenderer* renderer, const std::string& name);

// v with that many decimals, as "%.Nf" writes it in the C locale, whatever
// locale the process runs in.
inline std::string Fixed(double v, int decimals) {
    char text[400];
    const auto r = std::to_chars(text, text + sizeof text, v, std::chars_format::fixed, decimals);
    return std::string(text, r.ptr);
}

}  // namespace overlay
