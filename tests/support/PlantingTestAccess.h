// Puts a tooth straight into a slot of a planted-teeth collection, for tests
// whose planted teeth need no panel, file or library mesh.
#pragma once

#include "model/PlantingTeethCollection.h"
#include "model/ToothActor.h"

#include <vtkPolyData.h>

struct PlantingTestAccess {
    static void Put(PlantingTeethCollection& collection, int slot, vtkSmartPointer<ToothActor> tooth) {
        collection.Teeth[slot] = tooth;
        collection.Meshes[slot] = tooth ? tooth->GetMesh() : nullptr;
    }
};
