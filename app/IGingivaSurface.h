// The case's gum surface as the working panel drives it. The panel never sees
// a gum-surface class: the gum library implements this and registers a creator
// with the panel's part factory. Jaw 0 is upper, 1 lower; slots are 0-39;
// extraction states are 0 nothing pending, 1 extracted, 2 restored.
#pragma once

#include <string>

#include "core/VectorTypes.h"

class vtkRenderer;
class ToothPointMarkers;
class OcclusalPlane;
class DentalArchAssembly;
class ToothActor;
class IGumLineInfo;

class IGingivaSurface {
public:
    // (slot, state) as two signed 32-bit values, slot first.
    struct SlotState {
        int slot;
        int state;
    };

    virtual ~IGingivaSurface() = default;

    virtual void SetDebugFile(std::string path) { (void)path; }
    virtual void SetToothStates(int jaw, const SlotState* pairs, int count) { (void)jaw; (void)pairs; (void)count; }
    virtual TaggedPoint3f GetGumPoint(int side, int slot, int index, bool toothFrame) {
        (void)side; (void)slot; (void)index; (void)toothFrame;
        return TaggedPoint3f();
    }
    virtual void SetAutoUpdate(bool on) { (void)on; }
    virtual void MarkTeethChanged(int jaw, const int* slots, int count) { (void)jaw; (void)slots; (void)count; }
    virtual void SetJawVisible(int jaw, bool visible) { (void)jaw; (void)visible; }
    virtual bool IsEnabled() { return true; }
    virtual void Rebuild() {}
    virtual void CutAllTeeth(std::string caseFolder) { (void)caseFolder; }
    virtual void SetPointMarkers(ToothPointMarkers* markers) { (void)markers; }
    virtual void SetGumLineInfo(IGumLineInfo* lines) { (void)lines; }
    virtual void SetRenderer(vtkRenderer* renderer) { (void)renderer; }
    virtual void SetOcclusalPlane(OcclusalPlane* plane) { (void)plane; }
    virtual void SetDentalArch(DentalArchAssembly* arch) { (void)arch; }
    virtual void SetEnabled(bool on) { (void)on; }
    virtual void ShowToothGumPoints(ToothActor* tooth) { (void)tooth; }
    virtual void CutTooth(ToothActor* tooth, std::string caseFolder) { (void)tooth; (void)caseFolder; }
};

static_assert(sizeof(IGingivaSurface::SlotState) == 8, "pairs are two 32-bit values");
