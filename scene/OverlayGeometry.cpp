/*
 * Measures and places buttons in a world plane whose y grows upwards, and looks up pictures and
 * meshes by name through a ToothRenderer, with a null renderer giving an empty result.
 */
#include "scene/OverlayGeometry.h"

#include "scene/ToothRenderer.h"

#include <vtkImageData.h>
#include <vtkPolyData.h>
#include <vtkPolyDataMapper.h>

namespace overlay {

void SpanLowerLeftToUpperRight(ImageButton& lowerLeft, ImageButton& upperRight, int rect[4]) {
    // The bounds are used unchecked, so both buttons need a picture (see HasBounds). The casts cut
    // toward zero.
    const double* a = NormalBounds(lowerLeft);
    rect[0] = static_cast<int>(a[0]);
    rect[3] = static_cast<int>(a[2]);
    const double* b = NormalBounds(upperRight);
    rect[2] = static_cast<int>(b[1]);
    rect[1] = static_cast<int>(b[3]);
}

void SpanUpperLeftToLowerRight(ImageButton& upperLeft, ImageButton& lowerRight, int rect[4]) {
    const double* a = NormalBounds(upperLeft);
    rect[0] = static_cast<int>(a[0]);
    rect[1] = static_cast<int>(a[3]);
    const double* b = NormalBounds(lowerRight);
    rect[2] = static_cast<int>(b[1]);
    rect[3] = static_cast<int>(b[2]);
}

void PlaceMultiToothButtons(ImageButton* buttons, int count, float x, float y, float z) {
    // i / 2 has to stay an integer division to keep pairs on one row: buttons 2 and 3 both get y -
    // 45.
    for (int i = 0; i < count; ++i) buttons[i].SetPosition(i % 2 ? x + 90 : x - 20, y - 45.0f * (i / 2), z);
}

void ReferenceStateBounds(float x, float y, int rect[4]) {
    rect[0] = static_cast<int>(x);
    rect[1] = static_cast<int>(y + 200);
    rect[2] = static_cast<int>(x + 200);
    rect[3] = static_cast<int>(y - 600);
}

void SetButtonImage(ImageButton& button, int index, ToothRenderer* renderer, const std::string& name) {
    button.SetImage(index, renderer ? renderer->GetImageResource(name) : nullptr);
}

vtkSmartPointer<vtkPolyDataMapper> NewMeshMapper(ToothRenderer* renderer, const std::string& name) {
    // The mapper is returned even without a mesh, so a caller can hand it to an actor without a
    // null check.
    auto mapper = vtkSmartPointer<vtkPolyDataMapper>::New();
    if (vtkSmartPointer<vtkPolyData> mesh = renderer ? renderer->GetPolyDataResource(name) : nullptr)
        mapper->SetInputData(mesh);
    return mapper;
}

}  // namespace overlay
