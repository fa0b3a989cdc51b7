#include "model/DentalArchAssembly.h"

#include "model/ToothRoot.h"

DentalArchAssembly* DentalArchAssembly::New() {
    auto* result = new DentalArchAssembly;
    result->InitializeObjectBase();
    return result;
}

DentalArchAssembly::DentalArchAssembly() : RootAssembly(ToothRootAssembly::New()) {}

DentalArchAssembly::~DentalArchAssembly() {
    UpperJaw = nullptr;
    LowerJaw = nullptr;
    RootAssembly->Delete();
}
