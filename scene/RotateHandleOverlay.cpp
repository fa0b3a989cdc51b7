/*
 * Stacks three sets of image buttons, one set an axis, at the same place and shows one set at a
 * time through ShowAxis. Button i belongs to axis i % 3 and action i / 3, and loading, placing and
 * showing all rest on that order. The arrow meshes form a separate assembly, which BuildArrows
 * fills and leaves hidden. SetRenderer comes before LoadImages and BuildArrows, which pass that
 * renderer on.
 */
#include "scene/RotateHandleOverlay.h"

#include "scene/OverlayGeometry.h"
#include "scene/ToothRenderer.h"

#include <vtkActor.h>
#include <vtkAssembly.h>
#include <vtkPolyDataMapper.h>
#include <vtkProperty.h>

RotateHandleOverlay::RotateHandleOverlay() = default;

RotateHandleOverlay::~RotateHandleOverlay() {
    // A renderer may hold the assembly longer than this object lives, so it is left empty.
    for (vtkActor* a : ArrowActors)
        if (a) Arrows->RemovePart(a);
}

void RotateHandleOverlay::LoadImages() {
    static const char* const kNames[9] = {"Xturnright", "Yturnright", "Zturnright", "Xturnleft", "Yturnleft",
                                          "Zturnleft",  "Xsel",       "Ysel",       "Zsel"};
    for (int i = 0; i < 9; ++i) {
        overlay::SetButtonImage(Buttons[i], 0, Renderer, kNames[i]);
        // Ids follow the action, not the axis: 60 turns right, 61 turns left, 62 selects. The axis
        // has to come from GetSelectedAxis.
        Buttons[i].SetId(60 + i / 3);
        Buttons[i].SetVisibility(i % 3 == 0 ? 1 : 0);
    }
    SelectedAxis = 0;
    SetVisible(false);
}

void RotateHandleOverlay::AddToRenderer(vtkRenderer* renderer) {
    if (!renderer) return;
    for (ImageButton& b : Buttons) b.AddToRenderer(renderer);
    renderer->AddViewProp(Arrows);
}

void RotateHandleOverlay::SetPosition(float x, float y, float z) {
    for (int axis = 0; axis < 3; ++axis) {
        Buttons[axis].SetPosition(x, y + 30, z);
        Buttons[3 + axis].SetPosition(x, y - 30, z);
        Buttons[6 + axis].SetPosition(x, y, z);
    }
}

void RotateHandleOverlay::ShowAxis(int axis) {
    // Axis 1 shows buttons 1, 4 and 7; -1 hides all nine.
    for (int i = 0; i < 9; ++i) Buttons[i].SetVisibility(axis >= 0 && i % 3 == axis ? 1 : 0);
}

void RotateHandleOverlay::SetVisible(bool visible) {
    ShowAxis(visible ? SelectedAxis : -1);
    Visible = visible ? 1 : 0;
}

void RotateHandleOverlay::SelectNextAxis() {
    SelectedAxis = (SelectedAxis + 1) % 3;
    ShowAxis(SelectedAxis);
}

void RotateHandleOverlay::GetRect(int rect[4]) {
    // Turn-left stands 30 below the middle and turn-right 30 above, so these two span the select
    // button as well.
    overlay::SpanLowerLeftToUpperRight(Buttons[3], Buttons[0], rect);
}

void RotateHandleOverlay::BuildArrows() {
    static const char* const kMeshes[3] = {"TBOPUp", "TBOPLeft", "TBOPDown"};
    for (int i = 0; i < 3; ++i) {
        if (ArrowActors[i]) Arrows->RemovePart(ArrowActors[i]);
        vtkNew<vtkActor> actor;
        actor->SetMapper(overlay::NewMeshMapper(Renderer, kMeshes[i]));
        actor->GetProperty()->SetColor(1, 0, 0);
        Arrows->AddPart(actor);
        ArrowActors[i] = actor;
    }
    Arrows->SetVisibility(0);
}
