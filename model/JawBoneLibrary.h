// The jaw bones as the working panel and the overlay see them: the case's
// JawBone, shown or hidden per jaw, with two toggle buttons (ids 2300 upper,
// 2301 lower) and their labels in the overlay renderer, hidden after set-up.
#pragma once

#include "scene/ImageButton.h"
#include "scene/OverlayToolInterfaces.h"

#include <vtkSmartPointer.h>

#include <memory>

class IArchCase;
class JawBone;
class JawBoneActor;
class vtkMyTextActor;
class vtkRenderer;

class JawBoneLibrary : public IJawBoneTool {
public:
    static constexpr int kFirstButtonId = 2300;

    JawBoneLibrary();
    ~JawBoneLibrary() override;
    JawBoneLibrary(const JawBoneLibrary&) = delete;
    JawBoneLibrary& operator=(const JawBoneLibrary&) = delete;

    // ---- in the overlay
    void SetRenderer(vtkRenderer* renderer) override { OverlayRenderer = renderer; }
    void CreateButtons() override;
    // Hides both buttons and both labels.
    void ReleaseButtons(int unused) override;
    void ReleaseButton(int jaw, int unused);
    void Layout(float x, float y, float z) override;
    // left = x, top = y + 200, right = x + 200, bottom = y - 600 of the anchor.
    void GetBounds(int rect[4]) override;
    void GetHitRect(int rect[4]) { GetBounds(rect); }
    int GetButtonCount() override { return 2; }
    ImageButton* GetButtons() override { return Buttons; }
    vtkMyTextActor* GetLabel(int jaw) const;
    void SetButtonPressed(int, bool) {}
    void SetButtonsState(int) {}

    // ---- the case
    // Keeps the case and its scene renderer, and hands the case to the bones.
    void SetCase(IArchCase* openCase);
    // The placements, meshes and hinge axis of the open case; both actors
    // join the scene renderer.
    void Load();
    // Only a jaw whose mesh exists changes.
    void ShowJawBone(int jaw, bool show);
    bool IsJawBoneShown(int jaw) const { return Shown[jaw == 0 ? 0 : 1]; }
    JawBone* GetJawBone() const { return Bones.get(); }

private:
    vtkSmartPointer<vtkMyTextActor> Labels[2];
    float Anchor[3] = {0.0f, 0.0f, 0.0f};
    IArchCase* Case = nullptr;  // not owned
    bool Shown[2] = {true, true};
    JawBoneActor* Actors[2] = {};  // the bones' own
    std::unique_ptr<JawBone> Bones;
    ImageButton Buttons[2];
    vtkRenderer* OverlayRenderer = nullptr;  // not owned
    vtkRenderer* MainRenderer = nullptr;     // not owned
};
