#include "model/DentalArchAssembly.h"

#include "collision/CollDisplayAssembly.h"
#include "collision/CollMouthType.h"
#include "collision/CollidableArchPair.h"
#include "model/ToothRoot.h"

#include <vtkTransform.h>

DentalArchAssembly* DentalArchAssembly::New() {
    auto* result = new DentalArchAssembly;
    result->InitializeObjectBase();
    return result;
}

DentalArchAssembly::DentalArchAssembly()
    : RootAssembly(ToothRootAssembly::New()),
      UpperJawBoneTransform(vtkTransform::New()),
      LowerJawBoneTransform(vtkTransform::New()),
      CollisionLabels(CollDisplayAssembly::New()) {
    UpperJawBoneTransform->PostMultiply();
    LowerJawBoneTransform->PostMultiply();
}

DentalArchAssembly::~DentalArchAssembly() {
    // The engine's tooth states point at the adaptors: the engine goes first.
    delete CollisionMouth;
    CollisionMouth = nullptr;
    delete CollidablePair;
    CollidablePair = nullptr;
    CollisionLabels->RemoveAllParts();
    CollisionLabels->Delete();
    LabelTooth = nullptr;
    UpperJaw = nullptr;
    LowerJaw = nullptr;
    UpperJawBoneTransform->Delete();
    LowerJawBoneTransform->Delete();
    RootAssembly->Delete();
}
