#pragma once

#include "scene/ImageButton.h"

class IAnnotatedTooth;
class ISelectorArch;
class ISelectorPlane;
class ToothRenderer;

// The mode in which the selected tooth's annotation is shown: showing or
// hiding the selector shows or hides the annotation. Its two arch buttons
// and the plane choice are not used by the rest of the program.
class ArchSelectorOverlay {
public:
    ArchSelectorOverlay();
    virtual ~ArchSelectorOverlay() = default;
    ArchSelectorOverlay(const ArchSelectorOverlay&) = delete;
    ArchSelectorOverlay& operator=(const ArchSelectorOverlay&) = delete;

    void SetRenderer(ToothRenderer* renderer) { Renderer = renderer; }
    void SetVisible(bool visible);
    unsigned char IsVisible() const { return Shown; }
    void SetTooth(IAnnotatedTooth* tooth) { Tooth = tooth; }
    void SetOcclusalPlane(ISelectorPlane* plane) { Plane = plane; }
    ISelectorPlane* GetOcclusalPlane() const { return Plane; }
    void CreateButtons();
    void SetPosition(float x, float y, float z);
    void SelectArch(int arch, ISelectorArch* model);
    int GetSelectedArch() const { return SelectedArch; }
    void GetRect(int rect[4]);
    int GetButtonCount() const { return 2; }
    ImageButton* GetButtons() { return Buttons; }

private:
    ToothRenderer* Renderer = nullptr;
    ImageButton Buttons[2];
    float AnchorX = 0, AnchorY = 0, AnchorZ = 0;
    ISelectorPlane* Plane = nullptr;
    int SelectedArch = 0;
    unsigned char Shown = 0;
    IAnnotatedTooth* Tooth = nullptr;
};
