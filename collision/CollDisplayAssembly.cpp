#include "collision/CollDisplayAssembly.h"

#include "scene/TextLabelFollower.h"

#include <vtkCamera.h>
#include <vtkNew.h>
#include <vtkObjectFactory.h>
#include <vtkProp3DCollection.h>
#include <vtkProperty.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <vector>

vtkStandardNewMacro(CollDisplayAssembly);

void CollDisplayAssembly::AddDepthLabel(const std::string& text, const Vector3d& point, vtkCamera* camera) {
    double d[3] = {0.0, 0.0, 0.0};
    if (camera) camera->GetDirectionOfProjection(d);
    vtkNew<TextLabelFollower> label;
    label->SetAnchorPoint(Vector3d(point.x - 5.0 * d[0], point.y - 5.0 * d[1], point.z - 5.0 * d[2]));
    label->SetScale(2.0, 2.0, 2.0);
    label->SetCamera(camera);
    // std::strtod follows the C numeric locale the program runs in.
    const double value = std::strtod(text.c_str(), nullptr);
    if (value > 0.0)
        label->GetProperty()->SetColor(1.0, 0.0, 0.0);
    else
        label->GetProperty()->SetColor(0.0, 0.0, 1.0);
    char shown[64];
    std::snprintf(shown, sizeof shown, "%0.2f", std::fabs(value));
    label->SetText(shown);
    AddPart(label);
}

void CollDisplayAssembly::RemoveAllParts() {
    std::vector<vtkProp3D*> parts;
    vtkProp3DCollection* list = GetParts();
    vtkCollectionSimpleIterator it;
    list->InitTraversal(it);
    while (vtkProp3D* part = list->GetNextProp3D(it)) parts.push_back(part);
    for (vtkProp3D* part : parts) RemovePart(part);
    Modified();
}
