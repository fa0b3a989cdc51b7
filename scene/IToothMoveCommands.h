// The working panel's twelve move commands, as the selected-tooth inset sends
// them: one translation step along, or one rotation step about, an axis of
// the target's move frame. The target is the inset's move mode (0 the tooth,
// 3 its frame), the flag 1.
#pragma once

class ViewCamera;

class IToothMoveCommands {
public:
    virtual ~IToothMoveCommands() = default;

    virtual void TranslatePlusX(int target, int flag) = 0;
    virtual void TranslateMinusX(int target, int flag) = 0;
    virtual void TranslatePlusY(int target, int flag) = 0;
    virtual void TranslateMinusY(int target, int flag) = 0;
    virtual void TranslatePlusZ(int target, int flag) = 0;
    virtual void TranslateMinusZ(int target, int flag) = 0;
    virtual void RotatePlusX(int target, int flag) = 0;
    virtual void RotateMinusX(int target, int flag) = 0;
    virtual void RotatePlusY(int target, int flag) = 0;
    virtual void RotateMinusY(int target, int flag) = 0;
    virtual void RotatePlusZ(int target, int flag) = 0;
    virtual void RotateMinusZ(int target, int flag) = 0;
    // The main view's camera, whose direction the inset follows.
    virtual ViewCamera* GetViewCamera() = 0;
};
