/*
 * Holds one jaw for the collision engine: build wraps each collidable tooth in a state, and later
 * rounds ask updatePose for jaw motion and updateTeeth for the teeth. d_owned keeps the states
 * alive, while d_teeth points to them in sorted order.
 */
#include "collision/CollArchType.h"

#include "collision/CollToothType.h"
#include "collision/CollidableArch.h"
#include "collision/CollidableMesh.h"

CollArchType::CollArchType() = default;
CollArchType::~CollArchType() = default;

void CollArchType::build(CollidableArch* arch, CollEngineView* engine, int directionCount) {
    d_arch = arch;
    if (!arch) return;
    d_startPose = arch->getBaseFrame();
    for (CollidableMesh* mesh : arch->getTeeth()) {
        CollToothType* state = d_owned.emplace_back(std::make_unique<CollToothType>(directionCount, mesh)).get();
        state->setMouth(engine);
        mesh->BindCollisionState(state);
        state->bindActor(mesh->GetToothActor());
        // Before the first entry with a greater number: equal numbers keep arch order.
        auto at = d_teeth.begin();
        while (at != d_teeth.end() && (*at)->getToothId() <= state->getToothId()) ++at;
        // With 3, 5, 5 in the list, another 5 goes in after the last one.
        d_teeth.insert(at, state);
    }
}

bool CollArchType::updatePose() {
    if (!d_arch) {
        d_moved = false;
        return false;
    }
    const FrameType current = d_arch->updateMotionFrame();
    // The comparison is with the pose of the previous update, not the start pose, so a jaw that
    // stays displaced counts as moved only once.
    d_moved = !(current == d_lastPose);
    if (d_moved) d_lastPose = current;
    return d_moved;
}

void CollArchType::updateTeeth() {
    for (CollToothType* tooth : d_teeth) tooth->update();
}

CollToothType* CollArchType::findTooth(int toothNumber) const {
    for (CollToothType* tooth : d_teeth)
        if (tooth->getToothId() == toothNumber) return tooth;
    return nullptr;
}
