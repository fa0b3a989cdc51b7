// Pale ghost copies of the teeth (crown and root) as they stood when the
// reference was taken, one actor per tooth slot in the main scene. The
// ghosts are snapshots in case coordinates: they stay when the teeth move.
// Jaw 0 is upper (slots 1-16), 1 lower (slots 17-34).
#pragma once

#include <vtkActor.h>
#include <vtkSmartPointer.h>
#include <vtkType.h>
#include <vtkWeakPointer.h>

#include <memory>
#include <vector>

class ICaseWindow;
class QObject;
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
    void SetCaseWindow(ICaseWindow* panel) { this->panel = panel; }
    // Adds the ghosts to the scene renderer (once, however often it is set).
    void SetRenderer(vtkRenderer* renderer);
    // Rebuilds the ghosts of the jaw's present, unextracted teeth (hidden);
    // then shows the jaw's ghosts unless the jaw is hidden.
    void Capture(int jaw);
    void SetVisible(int jaw, bool visible);
    // Every ghost hidden and emptied, the surfaces worked out ahead let go:
    // a new case starts without any.
    void Clear();

    // At a case open: once the program is back in its event loop (the open
    // itself is not slowed), the crowns and roots are copied and
    // low-priority workers work out their ghost surfaces from the copies
    // while the case is looked at, so that even the first capture only
    // places them. A capture adopts a surface only while its tooth's meshes
    // are unchanged since the copy; it builds a missing one itself rather
    // than wait.
    void PrepareInBackground();
    // Sets the workers going now if they still wait for the event loop, and
    // returns when they have finished (for measurements).
    void WaitForBackground();

    vtkActor* GetGhost(int slot) const { return slot >= 0 && slot < kSlots ? ghosts[slot].Get() : nullptr; }

private:
    // A tooth's ghost surface in its own coordinates (crown and root moved
    // out along their normals). The normals are the costly part of a capture
    // and do not change with the pose: they are worked out again only when
    // the tooth's meshes change.
    // The meshes a surface was worked out from, and the time each last
    // changed shape.
    struct Shapes {
        vtkWeakPointer<vtkPolyData> crown, root;
        vtkMTimeType crownTime = 0, rootTime = 0;
        static Shapes Of(vtkPolyData* crown, vtkPolyData* root);
        bool Same(const Shapes& other) const;
    };
    struct LocalGhost {
        Shapes from;
        vtkSmartPointer<vtkPolyData> surface;
    };
    struct Background;
    vtkPolyData* LocalSurface(int slot, ToothActor* tooth, vtkPolyData* root);
    vtkPolyData* AdoptPrepared(int slot, const Shapes& now);
    void StartBackground();
    void StopBackground();

    ICaseWindow* panel = nullptr;  // not owned
    vtkSmartPointer<vtkActor> ghosts[kSlots];
    LocalGhost local[kSlots];
    vtkRenderer* renderer = nullptr;     // not owned
    // The workers of this case's open; those of earlier cases, told to stop,
    // are joined once done (and all of them on destruction).
    std::unique_ptr<QObject> pendingStart;  // its going cancels a start not yet made
    std::unique_ptr<Background> background;
    Shapes prepared[kSlots];             // what each job's copies were taken from
    std::vector<std::unique_ptr<Background>> stopped;
};
