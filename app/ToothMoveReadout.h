// A tooth of the arch model as the move read-out reads it.
#pragma once

#include "core/MotionTransform.h"
#include "model/ToothActor.h"
#include "model/ToothAnnotation.h"
#include "scene/OverlayToolInterfaces.h"

#include <string>

class ToothMoveReadout : public IMoveReadoutTooth {
public:
    // Keeps only the pointer; the values are read from the tooth at each call, so a read-out
    // follows later moves without being rebuilt.
    explicit ToothMoveReadout(ToothActor* tooth) : Tooth(tooth) {}
    std::string GetToothName() override { return Tooth->GetName(); }
    Vector3f GetMotionTranslation() override { return Tooth->GetMotionTransform()->GetTranslation(); }
    Vector3f GetMotionRotation() override { return Tooth->GetMotionTransform()->GetRotation(); }
    Vector3f GetRotateCenterWorld() override { return Tooth->GetRotateCenterWorld(); }
    Vector3f GetRotateCenter() override {
        const float* c = Tooth->GetRotateCenter();
        return Vector3f(c[0], c[1], c[2]);
    }
    // A tooth without an annotation reads as 0.0 for tip, and likewise for torque, so a zero can
    // also mean that there is none.
    double GetTip() override { return Tooth->GetAnnotation() ? Tooth->GetAnnotation()->GetTip() : 0.0; }
    double GetTorque() override { return Tooth->GetAnnotation() ? Tooth->GetAnnotation()->GetTorque() : 0.0; }
    float GetDistanceValue() override { return Tooth->GetDistanceValue(); }

private:
    // Not owned: the tooth must outlive this object.
    ToothActor* Tooth;
};
