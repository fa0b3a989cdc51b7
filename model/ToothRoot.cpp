#include "model/ToothRoot.h"

#include "model/ToothActor.h"

#include <vtkProperty.h>

ToothRoot* ToothRoot::New() {
    auto* result = new ToothRoot;
    result->InitializeObjectBase();
    return result;
}

ToothRoot::ToothRoot() { GetProperty()->SetColor(1.0, 1.0, 1.0); }

void ToothRoot::CopyWorldTransform(vtkTransform* target) {
    if (Tooth != nullptr) Tooth->GetWorldTransform(target, false);
}

ToothRootAssembly* ToothRootAssembly::New() {
    auto* result = new ToothRootAssembly;
    result->InitializeObjectBase();
    return result;
}

ToothRootAssembly::ToothRootAssembly() {
    for (ToothRoot*& root : Roots) root = ToothRoot::New();
}

ToothRootAssembly::~ToothRootAssembly() {
    for (ToothRoot* root : Roots) root->Delete();
}
