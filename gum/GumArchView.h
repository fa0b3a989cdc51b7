// What the gum code reads of the dental arch: the order of the teeth in each
// jaw (all present teeth, or only those not extracted), the rear midpoint of
// the arch, and crown measures of each tooth (widths, extremes, centre).
//
// The order runs through both jaws as one sequence, upper slots first: the
// tooth after the last upper tooth is the first lower tooth.
#pragma once

#include "core/VectorTypes.h"

class DentalArchAssembly;
class ToothActor;
class vtkTransform;

namespace gum {

// The neighbour order and the two motion parts of every tooth, as the gum
// profiles read them. Slots are 0-39; -1 means none.
class IGumArch {
public:
    virtual ~IGumArch() = default;
    virtual bool HasTooth(int slot) const = 0;
    virtual int GetFirstTooth(int jaw, bool skipExtracted) const = 0;
    virtual int GetLastTooth(int jaw, bool skipExtracted) const = 0;
    virtual int GetPreviousTooth(int slot, bool skipExtracted) const = 0;
    virtual int GetNextTooth(int slot, bool skipExtracted) const = 0;
    // The tooth's world transform with its own motion reduced to the rotation,
    // and to the translation; null without a tooth.
    virtual vtkTransform* GetRotationTransform(int slot) = 0;
    virtual vtkTransform* GetTranslationTransform(int slot) = 0;
    // The tooth's axis towards its biting side, in the scene, unit length;
    // zero when not known. The part of a long translation along it does not
    // move the gum's far edge.
    virtual Vector3d GetBitingAxis(int /*slot*/) { return Vector3d(0.0, 0.0, 0.0); }
};

// Crown measures of one tooth in its pose frame (frame 1), as the tooth
// keeps them (computed at case open and after its frames change).
struct CrownMeasures {
    float widthX = 0.0f;  // mesio-distal
    float widthY = 0.0f;  // bucco-lingual
    Vector3d minY{0.0, 0.0, 0.0};
    Vector3d maxY{0.0, 0.0, 0.0};
};

class DentalArchView : public IGumArch {
public:
    void SetDentalArch(DentalArchAssembly* arch);
    DentalArchAssembly* GetDentalArch() const { return arch_; }

    bool HasTooth(int slot) const override;
    ToothActor* GetTooth(int slot) const;
    bool IsExtracted(int slot) const;
    int GetFirstTooth(int jaw, bool skipExtracted) const override;
    int GetLastTooth(int jaw, bool skipExtracted) const override;
    int GetPreviousTooth(int slot, bool skipExtracted) const override;
    int GetNextTooth(int slot, bool skipExtracted) const override;
    vtkTransform* GetRotationTransform(int slot) override;
    vtkTransform* GetTranslationTransform(int slot) override;

    // Midpoint of the rearmost pair of opposite teeth, as taken when the arch
    // was bound.
    Vector3d GetRearMidpoint() const { return rearMidpoint_; }

    static CrownMeasures GetCrownMeasures(ToothActor* tooth);
    // Centre of the crown mesh's bounds through the tooth's world transform.
    static Vector3d GetWorldCenter(ToothActor* tooth);

    // +1 when the pose frames of the jaw's teeth point their X axis towards
    // the previous tooth of the arch, -1 when towards the next one. The gum's
    // side cuts and end points are laid out along that direction.
    double GetArchXSign(int jaw);

private:
    void ComputeRearMidpoint();

    DentalArchAssembly* arch_ = nullptr;  // not owned
    Vector3d rearMidpoint_{0.0, 0.0, 0.0};
};

}  // namespace gum
