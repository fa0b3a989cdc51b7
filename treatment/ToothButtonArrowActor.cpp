/*
 * Shows an attachment's frame as three coloured arrows. CreateArrows must run before
 * AddToRenderer, which skips arrows that do not exist yet, and UpdateArrows has to be called again
 * whenever the tooth or the frame moves.
 */
#include "treatment/ToothButtonArrowActor.h"

#include "model/ToothActor.h"
#include "scene/ArrowActor.h"

#include <vtkObjectFactory.h>
#include <vtkProperty.h>
#include <vtkRenderer.h>
#include <vtkTransform.h>

vtkStandardNewMacro(ToothButtonArrowActor);

ToothButtonArrowActor::ToothButtonArrowActor() { SetType(0); }

ToothButtonArrowActor::~ToothButtonArrowActor() = default;

void ToothButtonArrowActor::AddToRenderer(vtkRenderer* renderer) {
    if (!renderer) return;
    for (const auto& arrow : arrows)
        if (arrow) renderer->AddActor(arrow);
}

void ToothButtonArrowActor::RemoveFromRenderer(vtkRenderer* renderer) {
    if (!renderer) return;
    for (const auto& arrow : arrows)
        if (arrow) renderer->RemoveActor(arrow);
}

void ToothButtonArrowActor::CreateArrows() {
    static constexpr double kColours[3][3] = {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}};
    for (int i = 0; i < 3; ++i) {
        // TakeReference adopts the reference that New returns; a plain assignment would add a
        // second one and the arrow would never be freed. A replaced arrow is not taken out of a
        // renderer here, so RemoveFromRenderer comes first.
        arrows[i].TakeReference(ArrowActor::New(0.01, 0.05, 0.04, 32, 32, 5));
        arrows[i]->GetProperty()->SetColor(kColours[i][0], kColours[i][1], kColours[i][2]);
    }
}

void ToothButtonArrowActor::UpdateArrows() {
    Vector3d base = GetPosition();
    Vector3d axes[3] = {GetAxisU(), GetAxisV(), GetNormal()};
    if (ToothActor* tooth = GetTooth()) {
        vtkTransform* toWorld = tooth->GetWorldTransformRef(false);
        double p[3] = {base.x, base.y, base.z};
        toWorld->TransformPoint(p, p);
        base = Vector3d(p[0], p[1], p[2]);
        for (Vector3d& axis : axes) {
            double v[3] = {axis.x, axis.y, axis.z};
            // TransformVector leaves out the translation, which only the base point may receive.
            toWorld->TransformVector(v, v);
            axis = Vector3d(v[0], v[1], v[2]);
        }
    }
    for (int i = 0; i < 3; ++i) {
        if (!arrows[i]) continue;
        arrows[i]->SetPosition(base);
        arrows[i]->SetDirection(axes[i]);
    }
}
