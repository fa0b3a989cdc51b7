// What a tooth's collision state and its height buffers read of the
// whole-mouth engine that owns them. The engine (CollMouthType) implements it;
// the tooth side stays testable on its own.
#pragma once

#include "core/CollisionTypes.h"

class CollEngineView {
public:
    virtual ~CollEngineView() = default;

    // 1: quick mode, five fixed projection directions; 2: direction table.
    virtual int getMode() const = 0;
    // Index of the direction used for the bite tests (2 quick, 0 table).
    virtual int straightDirection() const = 0;
    // Azimuth and elevation (degrees) of table entry i; false when there is none.
    virtual bool directionAngles(int i, double& azimuth, double& elevation) const = 0;
    // The turn of table entry i (tooth-local space into its buffer space) or
    // its inverse, when the engine keeps them; null when it does not, and the
    // tooth turns the frame from the angles itself.
    virtual const FrameType* directionFrame(int /*i*/, bool /*inverse*/) const { return nullptr; }
    // Depth from which a pair collides (0.0) and touches (-0.5).
    virtual float collisionThreshold() const = 0;
    virtual float contactThreshold() const = 0;
    // The upper arch's jaw frame, into which the neighbour search carries the
    // points it keeps for display.
    virtual FrameType upperJawFrame() const = 0;
};
