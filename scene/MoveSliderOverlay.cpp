/*
 * Turns a drag along a track picture into a number that the owner reads with GetValue. LoadImages
 * needs the renderer from SetRenderer and makes the label that AddToRenderer adds, and SetRange
 * can measure the track only once its picture is loaded. BeginDrag and Drag both go through
 * UpdateValue, which sets the value and the knob fraction together. SetPosition places the knob
 * from that fraction, so a new layout keeps the setting.
 */
#include "scene/MoveSliderOverlay.h"

#include "core/NumberText.h"
#include "scene/CVtkDisplayPanel.h"
#include "scene/OverlayGeometry.h"
#include "scene/ToothRenderer.h"
#include "scene/vtkMyTextActor.h"

#include <vtkTextProperty.h>


MoveSliderOverlay::MoveSliderOverlay() = default;

MoveSliderOverlay::~MoveSliderOverlay() {
    if (Label && Target) Target->RemoveActor2D(Label);
}

vtkMyTextActor* MoveSliderOverlay::GetLabel() const { return Label; }

void MoveSliderOverlay::LoadImages() {
    const char* names[2] = {"slide", "bar"};
    for (int i = 0; i < 2; ++i) {
        overlay::SetButtonImage(Buttons[i], 0, Renderer, names[i]);
        Buttons[i].SetId(800 + i);
        Buttons[i].SetVisibility(0);
    }
    if (!Label) Label = vtkSmartPointer<vtkMyTextActor>::New();
    Label->GetTextProperty()->SetColor(0.6, 0.76, 0.96);
    Label->SetVisibility(0);
}

void MoveSliderOverlay::AddToRenderer(vtkRenderer* renderer) {
    Target = renderer;
    Buttons[0].AddToRenderer(renderer);
    Buttons[1].AddToRenderer(renderer);
    if (renderer && Label) renderer->AddActor2D(Label);
}

void MoveSliderOverlay::SetRange(int value, int stepUnits) {
    const double* b = overlay::NormalBounds(Buttons[0]);
    // Without a picture the width is 0 and the knob stays at the left edge. A 200 unit track with
    // stepUnits 1 puts the knob 20 units in.
    TrackWidth = overlay::HasBounds(Buttons[0]) ? static_cast<int>(b[1]) - static_cast<int>(b[0]) : 0;
    Value = static_cast<float>(value);
    KnobFraction = stepUnits * 0.1;
}

void MoveSliderOverlay::SetLabel(const std::string& text) {
    if (Label) Label->SetInput(text.c_str());
}

void MoveSliderOverlay::SetPosition(float x, float y, float z) {
    Buttons[0].SetPosition(x, y, z);
    Buttons[1].SetPosition(static_cast<float>(x + TrackWidth * KnobFraction), y - 8, z);
    if (!Renderer || !Label) return;
    double a[3], b[3];
    Renderer->WorldToDisplay(x, y, z, a);
    Renderer->WorldToDisplay(x + 10, y + 25, z, b);
    const int h = static_cast<int>(b[1] - a[1]);
    Label->GetTextProperty()->SetFontSize(3 * h / 5);
    Label->SetPosition(b[0], b[1]);
}

void MoveSliderOverlay::SetVisible(bool visible) {
    Buttons[0].SetVisibility(visible ? 1 : 0);
    Buttons[1].SetVisibility(visible ? 1 : 0);
    if (Label) Label->SetVisibility(visible ? 1 : 0);
}

void MoveSliderOverlay::GetRect(int rect[4]) {
    const double* track = overlay::NormalBounds(Buttons[0]);
    rect[0] = static_cast<int>(track[0]);
    rect[2] = static_cast<int>(track[1]);
    rect[3] = static_cast<int>(track[2] - 10);
    // The top follows the knob's picture, so the rectangle can change whenever the knob moves and
    // should be fetched afresh.
    rect[1] = static_cast<int>(overlay::NormalBounds(Buttons[1])[3] + 10);
}

bool MoveSliderOverlay::UpdateValue(const double point[3], double out[3], float* value) {
    int rect[4];
    GetRect(rect);
    const int w = rect[2] - rect[0];
    const int ninth = w / 9;
    // out is filled even when false is returned, while KnobFraction and *value then keep their old
    // contents.
    out[0] = point[0];
    out[1] = rect[3];
    out[2] = point[2];
    // Dividing by a zero ninth would hand an endless step to the tooth moves.
    if (ninth <= 0) return false;
    const double d = point[0] - rect[0];
    // With w = 200, ninth is 22; a point 100 units in gives the fraction 0.5 and 100 / 22 = 4.545,
    // rounded to 4.5. A point left of the track gives a negative fraction.
    KnobFraction = d / w;
    *value = static_cast<float>(AtofC(overlay::Fixed(d / ninth, 1)));
    return true;
}

void MoveSliderOverlay::BeginDrag(int X, int Y) {
    EnableCameraInteraction(false);
    const double point[3] = {double(X), double(Y), 0};
    double out[3];
    if (UpdateValue(point, out, &Value)) Buttons[1].SetPosition(out[0], out[1] + 5, out[2]);
    // Set even if UpdateValue refused the point, so that EndDrag gives back the camera interaction
    // switched off above.
    Dragging = 1;
}

void MoveSliderOverlay::Drag(int x, int y) {
    if (!Dragging || !Renderer) return;
    int rect[4];
    GetRect(rect);
    double world[4], out[3];
    Renderer->DisplayToWorldAtFocus(x, y, world);
    if (!UpdateValue(world, out, &Value)) return;
    // Beyond these limits the knob holds still although the value has already followed the
    // pointer.
    if (rect[0] - 5 < out[0] && out[0] < rect[2] - 5) Buttons[1].SetPosition(out[0], out[1] + 3, out[2]);
}

void MoveSliderOverlay::EndDrag(int, int) {
    // A release is sent to both sliders; this check keeps each enable request paired with one from
    // BeginDrag.
    if (!Dragging) return;
    Dragging = 0;
    EnableCameraInteraction(true);
}

void MoveSliderOverlay::EnableCameraInteraction(bool enable) {
    if (CVtkDisplayPanel* panel = Renderer ? Renderer->GetOwnerPanel() : nullptr) panel->EnableCameraInteraction(enable);
}
