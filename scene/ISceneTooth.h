// A tooth of a case as the selected-tooth inset and the single-tooth window
// hold it. The dental model's tooth actor implements it; the views reach the
// tooth only through these calls.
#pragma once

#include "core/VectorTypes.h"

#include <string>

class AxesGlyphAssembly;
class SingleToothViewInfo;

class ISceneTooth {
public:
    virtual ~ISceneTooth() = default;

    virtual std::string GetName() const = 0;
    // The integer value of the name (0 when not a number).
    virtual int GetToothNumber() const = 0;
    virtual void SetToothVisible(bool visible) = 0;
    // The rotation centre in the scene, through the tooth's jaw.
    virtual Vector3d GetCentreInScene() = 0;
    // The glyph on the tooth's move frame, at its rotation centre.
    virtual void PlaceGlyphOnMoveFrame(AxesGlyphAssembly* glyph) = 0;
    // The record's centre becomes the tooth's rotation centre, the record's
    // stored motions go onto the tooth and its jaw, and its pose is brought
    // up to date. Null does nothing.
    virtual void ApplyViewRecord(SingleToothViewInfo* record) = 0;
};
