// The product name as seven coloured letter meshes and the maker's mark, in
// the lower half of the working panel's view, with the start-up animation in
// which the letters glide into line and one letter grows.
#pragma once

#include "scene/ImageButton.h"

#include <vtkNew.h>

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
    vtkNew<vtkActor> Actors[kActors];
    float AnchorX = 0, AnchorY = 0, AnchorZ = 0;
    ImageButton Button;
    ToothRenderer* Renderer = nullptr;
};
