#include "scene/OverlayGeometry.h"

#include "scene/ToothRenderer.h"

#include <vtkImageData.h>
#include <vtkPolyData.h>
#include <vtkPolyDataMapper.h>

namespace overlay {

void SetButtonImage(ImageButton& button, int index, ToothRenderer* renderer, const std::string& name) {
    vtkImageData* image = renderer ? renderer->GetImageResource(name) : nullptr;
    button.SetImage(index, image);
    if (image) image->Delete();
}

vtkPolyDataMapper* NewMeshMapper(ToothRenderer* renderer, const std::string& name) {
    vtkPolyDataMapper* mapper = vtkPolyDataMapper::New();
    if (vtkPolyData* mesh = renderer ? renderer->GetPolyDataResource(name) : nullptr) {
        mapper->SetInputData(mesh);
        mesh->Delete();
    }
    return mapper;
}

}  // namespace overlay
