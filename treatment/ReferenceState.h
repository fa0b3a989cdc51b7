// Pale ghost copies of the teeth (crown and root) as they stood when the
// reference was taken, one actor per tooth slot in the main scene. The
// ghosts are snapshots in case coordinates: they stay when the teeth move.
// Jaw 0 is upper (slots 1-16), 1 lower (slots 17-34).
#pragma once

#include <vtkActor.h>
#include <vtkSmartPointer.h>
#include <vtkType.h>
#include <vtkWeakPointer.h>

class CDisplayPanel;
class ToothActor;
class vtkPolyData;
class vtkRenderer;

class ReferenceState {
public:
    static constexpr int kSlots = 40;

    ReferenceState();
    virtual ~ReferenceState();
    ReferenceState(const ReferenceState&) = delete;
    ReferenceState& operator=(const ReferenceState&) = delete;

    // The panel through which the case's arch model is reached.
    void SetDisplayPanel(CDisplayPanel* panel) { this->panel = panel; }
    // Adds the ghosts to the scene renderer (once, however often it is set).
    void SetRenderer(vtkRenderer* renderer);
    // Rebuilds the ghosts of the jaw's present, unextracted teeth (hidden);
    // then shows the jaw's ghosts unless the jaw is hidden.
    void Capture(int jaw);
    void SetVisible(int jaw, bool visible);
    // Every ghost hidden and emptied: a new case starts without any.
    void Clear();

    vtkActor* GetGhost(int slot) const { return slot >= 0 && slot < kSlots ? ghosts[slot].Get() : nullptr; }

private:
    // A tooth's ghost surface in its own coordinates (crown and root moved
    // out along their normals). The normals are the costly part of a capture
    // and do not change with the pose: they are worked out again only when
    // the tooth's meshes change.
    struct LocalGhost {
        vtkWeakPointer<vtkPolyData> crown, root;
        vtkMTimeType crownTime = 0, rootTime = 0;
        vtkSmartPointer<vtkPolyData> surface;
    };
    vtkPolyData* LocalSurface(int slot, ToothActor* tooth, vtkPolyData* root);

    CDisplayPanel* panel = nullptr;      // not owned
    vtkSmartPointer<vtkActor> ghosts[kSlots];
    LocalGhost local[kSlots];
    vtkRenderer* renderer = nullptr;     // not owned
};
