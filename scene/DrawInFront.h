// Measurements drawn over the model: an actor whose every fragment lies at
// the near plane of its renderer, so that no tooth hides it.
#pragma once

class vtkActor;

void DrawInFront(vtkActor* actor);
