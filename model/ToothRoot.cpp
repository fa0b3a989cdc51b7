#include "model/ToothRoot.h"

#include "model/ToothActor.h"

#include <vtkObjectFactory.h>
#include <vtkProperty.h>

vtkStandardNewMacro(ToothRoot);

ToothRoot::ToothRoot() { GetProperty()->SetColor(1.0, 1.0, 1.0); }

void ToothRoot::CopyWorldTransform(vtkTransform* target) {
    if (Tooth != nullptr) Tooth->GetWorldTransform(target, false);
}

vtkStandardNewMacro(ToothRootAssembly);

ToothRootAssembly::ToothRootAssembly() = default;
ToothRootAssembly::~ToothRootAssembly() = default;
