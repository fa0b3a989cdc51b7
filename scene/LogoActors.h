// The product name as seven coloured letter meshes and the maker's mark, in
// the lower half of the working panel's view, with the start-up animation in
// which the letters glide into line and one letter grows.
#pragma once

#include "scene/ImageButton.h"

class ToothRenderer;
class vtkActor;
class vtkRenderer;

class LogoActors {
public:
    static constexpr int kActors = 8;
    static constexpr int kMark = 7;

    LogoActors();
    virtual ~LogoActors();
    LogoActors(const LogoActors&) = delete;
    LogoActors& operator=(const LogoActors&) = delete;

    void SetRenderer(ToothRenderer* renderer) { Renderer = renderer; }
    void Build();
    void AddToRenderer(vtkRenderer* renderer);
    void SetPosition(float x, float y, float z);
    // Letters 0-6; the mark keeps its visibility.
    void SetVisible(bool visible);
    // v from 0 to 50; at 50 the letters stand in line.
    void SetAnimationProgress(float v);
    vtkActor* GetActor(int i) const { return Actors[i]; }

private:
    int Count = kActors;
    int YOffsets[11] = {};
    int XAdvances[11] = {};
    vtkActor* Actors[kActors];
    float AnchorX = 0, AnchorY = 0, AnchorZ = 0;
    ImageButton Button;
    ToothRenderer* Renderer = nullptr;
};

class IAnnotatedTooth;
class ISelectorArch;
class ISelectorPlane;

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
