/*
 * Lays out seven letter meshes and a mark from a table of colours, scales and spacings.
 * SetRenderer comes before Build, which gets the meshes through that renderer and fills the
 * spacing arrays; SetPosition then stores the anchor that SetAnimationProgress works from.
 */
#include "scene/LogoActors.h"

#include "scene/OverlayGeometry.h"
#include "scene/ToothRenderer.h"

#include <vtkActor.h>
#include <vtkPolyDataMapper.h>
#include <vtkProperty.h>

namespace {

// The advance is the distance from the letter before, the offset the height above the anchor.
struct Letter {
    const char* mesh;
    double r, g, b;
    double scale;
    int advance, offset;
};

const Letter kLetters[LogoActors::kActors] = {
    {"Vexalin_o1", 1, 0.4, 0.4, 12, 0, 10},   {"Vexalin_r2", 1, 0.4, 0.4, 12, 75, -5},
    {"Vexalin_t", 1, 0.4, 0.4, 12, 65, 15},   {"Vexalin_h", 1, 0.4, 0.4, 12, 70, -8},
    {"Vexalin_o2", 1, 0.4, 0.4, 12, 80, -10}, {"Vexalin_r1", 0, 0.2, 0.37, 12, 80, 1},
    {"Vexalin_x", 1, 0.4, 0.4, 12, 126, 6},   {"zorv", 0, 0.25, 0.5, 10, 0, 190},
};

}  // namespace

LogoActors::LogoActors() = default;

LogoActors::~LogoActors() = default;

void LogoActors::Build() {
    for (int i = 0; i < kActors; ++i) {
        XAdvances[i] = kLetters[i].advance;
        YOffsets[i] = kLetters[i].offset;
    }
    // Three spare entries no actor uses.
    XAdvances[8] = 100, XAdvances[9] = 100, XAdvances[10] = 110;
    YOffsets[8] = YOffsets[9] = YOffsets[10] = 180;

    for (int i = 0; i < kActors; ++i) {
        const Letter& l = kLetters[i];
        Actors[i]->SetMapper(overlay::NewMeshMapper(Renderer, l.mesh));
        Actors[i]->GetProperty()->SetColor(l.r, l.g, l.b);
        Actors[i]->SetScale(l.scale);
        // The mark starts hidden, and SetVisible does not touch it.
        if (i == kMark) Actors[i]->SetVisibility(0);
    }
}

void LogoActors::AddToRenderer(vtkRenderer* renderer) {
    if (!renderer) return;
    Button.AddToRenderer(renderer);
    for (vtkActor* a : Actors) renderer->AddActor(a);
}

void LogoActors::SetPosition(float x, float y, float z) {
    AnchorX = x - 480;
    AnchorY = y + 230;
    AnchorZ = z;
    // The advances add up: 0, 75, 140, 210, 290, 370 and 496 for letters 0 to 6.
    int s = 0;
    for (int i = 0; i < 7; ++i) {
        s += XAdvances[i];
        Actors[i]->SetPosition(AnchorX + 120 + s, AnchorY + YOffsets[i], AnchorZ);
    }
    Actors[kMark]->SetPosition(AnchorX + XAdvances[kMark], AnchorY + 190, AnchorZ);
}

void LogoActors::SetVisible(bool visible) {
    for (int i = 0; i < 7; ++i) Actors[i]->SetVisibility(visible ? 1 : 0);
}

void LogoActors::SetAnimationProgress(float v) {
    float s = 0;
    for (int i = 0; i < 6; ++i) {
        s += XAdvances[i] + 30;
        // Even letters start 50 above their line and odd ones 50 below; both reach it at v = 50.
        const float d = (i == 5) ? 0 : (i % 2 == 0 ? 50 - v : v - 50);
        Actors[i]->SetPosition(AnchorX + 120 + s, AnchorY + YOffsets[i] + d, AnchorZ);
    }
    // At v = 50 this gives 12, the scale in the table.
    Actors[5]->SetScale(0.24 * v);
    // s still holds letter 5's place, so the last letter starts there at v = 0 and ends 166
    // further right at v = 50.
    Actors[6]->SetPosition(AnchorX + 120 + s + v * (126.0 / 50 + 0.8), AnchorY + 6, AnchorZ);
}
