// The record through which the single-tooth window and the selected-tooth
// inset make their copy of a tooth follow the tooth of the main arch model:
// the tooth's move frame, rotation centre and motions as they stand. The
// pointers are not owned.
#pragma once

#include "core/VectorTypes.h"

class MotionTransform;
class ToothLocalFrame;

class SingleToothViewInfo {
public:
    virtual ~SingleToothViewInfo() = default;

    void Set(int kind, Vector3f centre, ToothLocalFrame* moveFrame, MotionTransform* toothMotion,
             MotionTransform* jawMotion) {
        Kind = kind;
        Center = centre;
        MoveFrame = moveFrame;
        ToothMotion = toothMotion;
        JawMotion = jawMotion;
    }
    void SetCenter(Vector3f centre) { Center = centre; }
    Vector3f GetCenter() const { return Center; }
    void SetToothNumber(int n) { ToothNumber = n; }
    int GetToothNumber() const { return ToothNumber; }
    // 0 the tooth, 3 its frame.
    int GetKind() const { return Kind; }
    ToothLocalFrame* GetMoveFrame() const { return MoveFrame; }
    MotionTransform* GetToothMotion() const { return ToothMotion; }
    MotionTransform* GetJawMotion() const { return JawMotion; }

private:
    int Kind = 0;
    ToothLocalFrame* MoveFrame = nullptr;
    Vector3f Center{0.0f, 0.0f, 0.0f};
    MotionTransform* ToothMotion = nullptr;
    MotionTransform* JawMotion = nullptr;
    int ToothNumber = 0;
};
