/*
 * Sets up the arch model's two jaw bone transforms and its planting teeth collection, and takes
 * its parts down in a fixed order.
 */
#include "model/DentalArchAssembly.h"

#include "collision/CollDisplayAssembly.h"
#include "collision/CollMouthType.h"
#include "collision/CollidableArchPair.h"
#include "model/PlantingTeethCollection.h"
#include "model/ToothRoot.h"

#include <vtkObjectFactory.h>
#include <vtkTransform.h>

vtkStandardNewMacro(DentalArchAssembly);

DentalArchAssembly::DentalArchAssembly() : PlantingTeeth(std::make_unique<PlantingTeethCollection>()) {
    // With PostMultiply, a later concatenation applies after the transforms already held, in both
    // jaws alike.
    UpperJawBoneTransform->PostMultiply();
    LowerJawBoneTransform->PostMultiply();
}

DentalArchAssembly::~DentalArchAssembly() {
    PlantingTeeth.reset();
    // The engine's tooth states point at the adaptors: the engine goes first.
    CollisionMouth.reset();
    CollidablePair.reset();
    CollisionLabels->RemoveAllParts();
    LabelTooth = nullptr;
    UpperJaw = nullptr;
    LowerJaw = nullptr;
}
