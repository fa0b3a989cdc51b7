// The arch model's side of collision detection: replacing the engine,
// detection, and rebuilding every tooth's height buffers on worker threads.
#include "model/DentalArchAssembly.h"

#include "collision/CollArchType.h"
#include "collision/CollMouthType.h"
#include "collision/CollToothType.h"
#include "collision/CollidableArchPair.h"
#include "model/ToothActor.h"
#include "platform/threads.h"

void DentalArchAssembly::CreateCollisionEngine(int mode, int count) {
    CollisionMouth = std::make_unique<CollMouthType>();
    CollisionMouth->setMode(mode);
    CollisionMouth->init(CollidablePair.get(), count);
}

CollPairList& DentalArchAssembly::DetectCollisions() {
    if (!CollisionMouth) {
        NoPairs.clear();
        return NoPairs;
    }
    CollisionMouth->detect();
    return CollisionMouth->getPairs();
}

void DentalArchAssembly::RebuildCollisionState(int count) {
    CreateCollisionEngine(CollMouthType::kTableMode, count);
    // One worker per present tooth; each builds only its own tooth's buffers
    // and reads the engine's direction table. A detection compares one
    // tooth's cells with another's, so the engine is used only after every
    // worker has been joined; a worker that fails is joined with the others
    // and its error reaches the caller only then.
    threads::WorkerGroup workers;
    for (int slot = 0; slot < kSlotCount; ++slot) {
        ToothActor* tooth = GetTooth(slot);
        CollToothType* state = tooth ? tooth->GetCollToothType() : nullptr;
        if (!state) continue;
        workers.Run([state] { state->update(); });
    }
    workers.JoinAll();
}
