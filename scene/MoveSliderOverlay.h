// A horizontal step slider of the working panel: a track picture, a knob
// dragged along it and a text label above that shows the step. The value is
// 0 at the track's left edge and grows by 1 per ninth of the track width.
#pragma once

#include "scene/ImageButton.h"

#include <vtkSmartPointer.h>

#include <string>

class ToothRenderer;
class vtkMyTextActor;
class vtkRenderer;

class MoveSliderOverlay {
public:
    MoveSliderOverlay();
    virtual ~MoveSliderOverlay();
    MoveSliderOverlay(const MoveSliderOverlay&) = delete;
    MoveSliderOverlay& operator=(const MoveSliderOverlay&) = delete;

    void SetRenderer(ToothRenderer* renderer) { Renderer = renderer; }
    void LoadImages();
    void AddToRenderer(vtkRenderer* renderer);
    void SetRange(int value, int stepUnits);
    void SetLabel(const std::string& text);
    void SetPosition(float x, float y, float z);
    void SetVisible(bool visible);
    void GetRect(int rect[4]);
    int GetButtonCount() const { return 2; }
    ImageButton* GetButtons() { return Buttons; }

    // (X, Y): a point of the overlay's world plane.
    void BeginDrag(int X, int Y);
    // (x, y): a display point.
    void Drag(int x, int y);
    void EndDrag(int, int);
    // The value and knob fraction of a world point along the track, and the
    // point on the rectangle's bottom edge under it. A track narrower than
    // nine units has no ninths: false, and nothing changes.
    bool UpdateValue(const double point[3], double out[3], float* value);

    float GetValue() const { return Value; }
    double GetKnobFraction() const { return KnobFraction; }
    int GetTrackWidth() const { return TrackWidth; }
    bool IsDragging() const { return Dragging != 0; }
    vtkMyTextActor* GetLabel() const;

private:
    void EnableCameraInteraction(bool enable);

    int TrackWidth = 0;
    double KnobFraction = 0;
    float Value = 0;
    int Dragging = 0;
    ImageButton Buttons[3];
    ToothRenderer* Renderer = nullptr;
    vtkRenderer* Target = nullptr;
    vtkSmartPointer<vtkMyTextActor> Label;
};
