/*
 * Keeps an image and the extent it is shown in, derives the actor's bounds from them, and decides
 * in which render pass the picture is drawn. The two pass methods check the input and its scalar
 * type, and exactly one of them accepts a drawable picture and calls the virtual Render, which a
 * subclass fills in. An unset display extent is filled in lazily, by the opaque pass or by a
 * look-up of the bounds. Setters call Modified only on a real change, because the modification
 * time tells a subclass when its prepared picture is stale.
 */
#include "scene/vtkMyImageActor.h"

#include <vtkDataArray.h>
#include <vtkImageData.h>
#include <vtkMatrix4x4.h>
#include <vtkObjectFactory.h>
#include <vtkPointData.h>
#include <vtkRenderer.h>
#include <vtkTransform.h>

#include <algorithm>
#include <limits>

vtkStandardNewMacro(vtkMyImageActor);

vtkMyImageActor::vtkMyImageActor() = default;

vtkMyImageActor::~vtkMyImageActor() = default;

void vtkMyImageActor::SetInput(vtkImageData* input) {
    // Setting the same image again is no change of the actor. Edits to its pixels are noticed
    // through the image's own modification time, as in GetRedrawMTime.
    if (input == Input) return;
    Input = input;
    Modified();
}

vtkImageData* vtkMyImageActor::GetInput() { return Input; }

vtkMTimeType vtkMyImageActor::GetRedrawMTime() {
    const vtkMTimeType own = this->Superclass::GetRedrawMTime();
    return Input ? std::max(own, Input->GetMTime()) : own;
}

void vtkMyImageActor::SetDisplayExtent(const int extent[6]) {
    bool changed = false;
    for (int i = 0; i < 6; ++i) {
        if (DisplayExtent[i] != extent[i]) {
            DisplayExtent[i] = extent[i];
            changed = true;
        }
    }
    // The OpenGL subclass writes the extent back at the end of each draw and reloads its texture
    // when the actor is newer than the load. Calling Modified for equal values would make it
    // reload on every frame.
    if (changed) Modified();
}

void vtkMyImageActor::SetDisplayExtent(int minX, int maxX, int minY, int maxY, int minZ, int maxZ) {
    const int e[6] = {minX, maxX, minY, maxY, minZ, maxZ};
    SetDisplayExtent(e);
}

void vtkMyImageActor::GetDisplayExtent(int extent[6]) const {
    for (int i = 0; i < 6; ++i) extent[i] = DisplayExtent[i];
}

// The slice is the index on the first axis whose range is a single value, tried in the order x, y,
// z. An extent of (0, 511, 0, 511, 7, 7) gives 7, and (4, 4, 0, 99, 0, 99) gives 4.
int vtkMyImageActor::GetSliceNumber() const {
    if (DisplayExtent[0] == DisplayExtent[1]) return DisplayExtent[0];
    if (DisplayExtent[2] == DisplayExtent[3]) return DisplayExtent[2];
    return DisplayExtent[4];
}

namespace {
// Inputs are handed over up to date (resource images, a reader's output
// after its update): their extent is the whole extent.
void WholeExtentOf(vtkImageData* image, int whole[6]) { image->GetExtent(whole); }
}  // namespace

int vtkMyImageActor::GetWholeZMin() {
    if (!Input) return 0;
    int whole[6];
    WholeExtentOf(Input, whole);
    return whole[4];
}

int vtkMyImageActor::GetWholeZMax() {
    if (!Input) return 0;
    int whole[6];
    WholeExtentOf(Input, whole);
    return whole[5];
}

void vtkMyImageActor::SetDefaultDisplayExtent() {
    // A first value of -1 is the mark for "unset", so an extent that really starts at -1 in x
    // would be replaced here.
    if (!Input || DisplayExtent[0] != -1) return;
    int whole[6];
    WholeExtentOf(Input, whole);
    // Only the first slice is shown: a whole extent of (0, 255, 0, 127, 0, 9) becomes (0, 255, 0,
    // 127, 0, 0).
    whole[5] = whole[4];
    // The unset extent stands for this one: filling it in changes nothing
    // drawn, and is no change of the actor (a look-up of its bounds would
    // otherwise count as one).
    for (int i = 0; i < 6; ++i) DisplayExtent[i] = whole[i];
}

float* vtkMyImageActor::GetDisplayBounds() {
    if (!Input) return DisplayBounds;
    SetDefaultDisplayExtent();
    double spacing[3], origin[3];
    Input->GetSpacing(spacing);
    Input->GetOrigin(origin);
    for (int k = 0; k < 3; ++k) {
        const float lo = static_cast<float>(DisplayExtent[2 * k] * spacing[k] + origin[k]);
        const float hi = static_cast<float>(DisplayExtent[2 * k + 1] * spacing[k] + origin[k]);
        // Negative spacing turns the ends round, and the smaller value must come first. Indices 0
        // to 9 with spacing -2 and origin 5 give 5 and -13, stored as -13, 5.
        DisplayBounds[2 * k] = spacing[k] >= 0 ? lo : hi;
        DisplayBounds[2 * k + 1] = spacing[k] >= 0 ? hi : lo;
    }
    return DisplayBounds;
}

void vtkMyImageActor::GetDisplayBounds(float bounds[6]) {
    const float* b = GetDisplayBounds();
    for (int i = 0; i < 6; ++i) bounds[i] = b[i];
}

double* vtkMyImageActor::GetBounds() {
    const float* b = GetDisplayBounds();
    // All eight corners are needed because the matrix may rotate the box, and any corner can then
    // become an extreme. A square from -1 to 1 turned by 45 degrees about z reaches about 1.41 in
    // x and y.
    const double corners[8][3] = {{b[1], b[3], b[5]}, {b[1], b[2], b[5]}, {b[0], b[2], b[5]}, {b[0], b[3], b[5]},
                                  {b[1], b[3], b[4]}, {b[1], b[2], b[4]}, {b[0], b[2], b[4]}, {b[0], b[3], b[4]}};
    for (int k = 0; k < 3; ++k) {
        Bounds[2 * k] = std::numeric_limits<double>::max();
        Bounds[2 * k + 1] = -std::numeric_limits<double>::max();
    }
    // Transform belongs to the base class, so its state is saved here and put back by Pop once the
    // corners are done.
    Transform->Push();
    Transform->SetMatrix(GetMatrix());
    for (const auto& corner : corners) {
        double p[3];
        Transform->TransformPoint(corner, p);
        for (int k = 0; k < 3; ++k) {
            if (p[k] < Bounds[2 * k]) Bounds[2 * k] = p[k];
            if (p[k] > Bounds[2 * k + 1]) Bounds[2 * k + 1] = p[k];
        }
    }
    Transform->Pop();
    return Bounds;
}

bool vtkMyImageActor::HasDrawableScalars(bool report) {
    vtkDataArray* scalars = Input ? Input->GetPointData()->GetScalars() : nullptr;
    if (scalars && scalars->GetDataType() == VTK_UNSIGNED_CHAR) return true;
    if (report) vtkErrorMacro(<< "This filter requires unsigned char scalars as input");
    return false;
}

// Reads Input without a test, so callers must have checked it first. Three components at opacity 1
// give true; four components, or three at opacity 0.5, give false.
bool vtkMyImageActor::DrawsOpaque() {
    return Opacity >= 1.0 && Input->GetNumberOfScalarComponents() % 2 == 1;
}

int vtkMyImageActor::RenderOpaqueGeometry(vtkViewport* viewport) {
    vtkDebugMacro(<< "vtkMyImageActor::RenderOpaqueGeometry");
    if (!Input) return 0;
    // Done before the pass is decided, so a picture left to the translucent pass gets its extent
    // here too; RenderTranslucentPolygonalGeometry does not fill it in.
    SetDefaultDisplayExtent();
    // Only this pass reports a wrong scalar type; the translucent methods ask quietly, so one
    // frame does not repeat the message.
    if (!HasDrawableScalars(true)) return 0;
    if (!DrawsOpaque()) return 0;
    Render(vtkRenderer::SafeDownCast(viewport));
    return 1;
}

int vtkMyImageActor::RenderTranslucentPolygonalGeometry(vtkViewport* viewport) {
    vtkDebugMacro(<< "vtkMyImageActor::RenderTranslucentGeometry");
    if (!Input || !HasDrawableScalars(false) || DrawsOpaque()) return 0;
    Render(vtkRenderer::SafeDownCast(viewport));
    return 1;
}

vtkTypeBool vtkMyImageActor::HasTranslucentPolygonalGeometry() {
    return Input && HasDrawableScalars(false) && !DrawsOpaque();
}

vtkTypeBool vtkMyImageActor::HasOpaqueGeometry() { return Input != nullptr; }

void vtkMyImageActor::PrintSelf(ostream& os, vtkIndent indent) {
    Superclass::PrintSelf(os, indent);
    os << indent << "Input: " << Input << "\n";
    os << indent << "Interpolate: " << (Interpolate ? "On" : "Off") << "\n";
    os << indent << "Opacity: " << Opacity << "\n";
    os << indent << "DisplayExtent: (" << DisplayExtent[0];
    for (int i = 1; i < 6; ++i) os << ", " << DisplayExtent[i];
    os << ")\n";
}
