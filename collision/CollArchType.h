// The collision engine's view of one jaw: the collision state of every
// collidable tooth of the jaw, sorted by tooth number, and the jaw's pose at
// build time and at the last pose update, so that the engine can tell
// whether the jaw moved since the last detection.
#pragma once

#include "core/CollisionTypes.h"

#include <memory>
#include <vector>

class CollidableArch;
class CollEngineView;
class CollToothType;

class CollArchType {
public:
    CollArchType();
    ~CollArchType();
    CollArchType(const CollArchType&) = delete;
    CollArchType& operator=(const CollArchType&) = delete;

    // Makes one tooth state per collidable tooth of the arch (direction
    // count as given), binds it to its tooth actor and the engine, and keeps
    // them in ascending tooth number (equal numbers in arch order). A null
    // arch leaves the set empty.
    void build(CollidableArch* arch, CollEngineView* engine, int directionCount);
    // Refreshes the arch's motion frame; true when it differs from the last
    // pose, which then takes it.
    bool updatePose();
    bool hasMoved() const { return d_moved; }
    // Updates every tooth state in list order.
    void updateTeeth();
    CollToothType* findTooth(int toothNumber) const;

    CollidableArch* getArch() const { return d_arch; }
    FrameType& getStartPose() { return d_startPose; }
    // The engine may change it in place to force the next update to report a move.
    FrameType& getLastPose() { return d_lastPose; }
    const std::vector<CollToothType*>& getTeeth() const { return d_teeth; }

private:
    CollidableArch* d_arch = nullptr;  // not owned
    FrameType d_startPose;
    FrameType d_lastPose;
    bool d_moved = false;
    std::vector<std::unique_ptr<CollToothType>> d_owned;
    std::vector<CollToothType*> d_teeth;  // the same states, ascending tooth number
};
