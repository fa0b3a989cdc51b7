// Tooth roots: one actor per root, drawn with its tooth and moved with it,
// and the assembly holding the roots of all 40 slots.
#pragma once

#include "core/ObbTreeHolder.h"

#include <vtkAssembly.h>
#include <vtkNew.h>
#include <vtkOpenGLActor.h>

class ToothActor;

class ToothRoot : public vtkOpenGLActor, public ObbTreeHolder {
public:
    static ToothRoot* New();
    vtkTypeMacro(ToothRoot, vtkOpenGLActor);

    void SetTooth(ToothActor* tooth) { Tooth = tooth; }
    ToothActor* GetTooth() const { return Tooth; }
    void SetVisible(bool visible) {
        if (visible)
            VisibilityOn();
        else
            VisibilityOff();
    }
    // The bound tooth's world transform.
    void CopyWorldTransform(vtkTransform* target) override;

protected:
    ToothRoot();
    ~ToothRoot() override = default;

private:
    ToothRoot(const ToothRoot&) = delete;
    void operator=(const ToothRoot&) = delete;

    ToothActor* Tooth = nullptr;  // not owned
};

class ToothRootAssembly : public vtkAssembly {
public:
    static constexpr int kSlotCount = 40;

    static ToothRootAssembly* New();
    vtkTypeMacro(ToothRootAssembly, vtkAssembly);

    bool HasRoot(int slot) const { return ValidSlot(slot) && HasRoots[slot]; }
    // The root object of a slot (made for every slot); null outside 0-39.
    ToothRoot* GetRoot(int slot) const { return ValidSlot(slot) ? Roots[slot].Get() : nullptr; }

    static bool ValidSlot(int slot) { return slot >= 0 && slot < kSlotCount; }

    vtkNew<ToothRoot> Roots[kSlotCount];
    bool HasRoots[kSlotCount] = {};

protected:
    ToothRootAssembly();
    ~ToothRootAssembly() override;

private:
    ToothRootAssembly(const ToothRootAssembly&) = delete;
    void operator=(const ToothRootAssembly&) = delete;
};
