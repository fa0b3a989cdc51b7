/*
 * Draws polydata through VTK's OpenGL mapper, with checks before the base class takes over. Render
 * and RenderPiece each refuse a mapper without input; RenderPiece also makes sure a lookup table
 * exists and limits the clipping planes passed on. MapScalars turns the scalars into colours and
 * keeps the result in Colors, which belongs to the mapper until the next call.
 */
#include "scene/vtkMyOpenGLPolyDataMapper.h"

#include <vtkDataArray.h>
#include <vtkDataSet.h>
#include <vtkNew.h>
#include <vtkObjectFactory.h>
#include <vtkPlane.h>
#include <vtkPlaneCollection.h>
#include <vtkPolyData.h>
#include <vtkScalarsToColors.h>
#include <vtkUnsignedCharArray.h>

vtkStandardNewMacro(vtkMyOpenGLPolyDataMapper);

void vtkMyOpenGLPolyDataMapper::Render(vtkRenderer* renderer, vtkActor* actor) {
    if (GetNumberOfInputConnections(0) == 0 || !GetInput()) {
        vtkErrorMacro(<< "No input!");
        return;
    }
    Superclass::Render(renderer, actor);
}

void vtkMyOpenGLPolyDataMapper::RenderPiece(vtkRenderer* renderer, vtkActor* actor) {
    if (!GetInput()) {
        vtkErrorMacro(<< "No input!");
        return;
    }
    if (!LookupTable) CreateDefaultLookupTable();
    const int planes = GetNumberOfClippingPlanes();
    if (planes <= kMaxClippingPlanes) {
        Superclass::RenderPiece(renderer, actor);
        return;
    }
    vtkErrorMacro(<< "OpenGL guarantees at most 6 additional clipping planes");
    // Draw with the first six only; the caller's collection stays as it was.
    vtkNew<vtkPlaneCollection> firstSix;
    for (int i = 0; i < kMaxClippingPlanes; ++i) firstSix->AddItem(ClippingPlanes->GetItem(i));
    vtkPlaneCollection* all = ClippingPlanes;
    // The bare pointer is swapped, so neither reference counts nor the mapper's modified time
    // change. The saved pointer has to go back before firstSix is destroyed at the end of this
    // method.
    ClippingPlanes = firstSix;
    Superclass::RenderPiece(renderer, actor);
    ClippingPlanes = all;
}

vtkUnsignedCharArray* vtkMyOpenGLPolyDataMapper::MapScalars(vtkDataSet* input, double alpha, int& cellFlag) {
    // Dropped first, so that the early null returns below leave no stale colours behind.
    if (Colors) {
        Colors->UnRegister(this);
        Colors = nullptr;
    }
    if (!ScalarVisibility || !input) return nullptr;
    vtkAbstractArray* scalars =
        GetAbstractScalars(input, ScalarMode, ArrayAccessMode, ArrayId, ArrayName, cellFlag);
    if (!scalars) return nullptr;

    auto* data = vtkDataArray::SafeDownCast(scalars);
    if (data && data->GetLookupTable()) {
        // The array's own table is not taken over: the mapper's colours it.
        if (!LookupTable) {
            CreateDefaultLookupTable();
            LookupTable->Build();
        }
    } else {
        if (!LookupTable) CreateDefaultLookupTable();
        LookupTable->Build();
    }
    if (!UseLookupTableScalarRange) LookupTable->SetRange(ScalarRange);
    LookupTable->SetAlpha(alpha);
    // The table returns a new array whose reference passes to Colors; the UnRegister above gives
    // it back.
    Colors = LookupTable->MapScalars(scalars, ColorMode, ArrayComponent);
    return Colors;
}
