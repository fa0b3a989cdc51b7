// The mesh of a whole jaw as it stands (crowns, pins, planted teeth) and its
// export as one STL file.
#include "core/CommonMethod.h"
#include "model/DentalArchAssembly.h"
#include "model/PlantingTeethCollection.h"
#include "model/ToothActor.h"
#include "model/ToothDataFile.h"
#include "model/ToothPinSet.h"
#include "scene/CylinderActor.h"

#include <vtkAppendPolyData.h>
#include <vtkNew.h>
#include <vtkPolyData.h>
#include <vtkSTLWriter.h>
#include <vtkSmartPointer.h>
#include <vtkTransform.h>

#include <cstdio>

namespace {

// Never returns null: with no inputs the filter is not run and the result is an empty mesh. The
// deep copy lets the result outlive the filter.
vtkSmartPointer<vtkPolyData> AppendAll(vtkAppendPolyData* append) {
    auto result = vtkSmartPointer<vtkPolyData>::New();
    if (append->GetNumberOfInputConnections(0) > 0) {
        append->Update();
        result->DeepCopy(append->GetOutput());
    }
    return result;
}

}  // namespace

ISceneTooth* DentalArchAssembly::GetPlantedTooth(int slot) { return PlantingTeeth->GetToothActor(slot); }

vtkSmartPointer<vtkPolyData> DentalArchAssembly::BuildJawMesh(int jaw, ToothPinSet* pins) {
    const int first = jaw == 0 ? 1 : 17, last = jaw == 0 ? 16 : 34;
    vtkNew<vtkAppendPolyData> append;
    for (int slot = first; slot <= last; ++slot) {
        ToothActor* tooth = GetTooth(slot);
        // Skipping an extracted tooth also leaves out its pins.
        if (!tooth || tooth->IsExtracted()) continue;
        auto crown = tooth->CopyMesh();
        vtkNew<vtkTransform> world;
        tooth->GetWorldTransform(world, false);
        world->Update();
        if (auto placed = CommonTransformDataSet(world, crown, 3, false))
            append->AddInputData(placed);
        // Pin 0 decides for the whole slot: without its geometry the slot's other pins are not
        // looked at.
        if (!pins || !pins->GetPinPolyData(slot, 0)) continue;
        for (int pin = 0; pin < ToothPinSet::kPinsPerSlot; ++pin) {
            vtkPolyData* geometry = pins->GetPinPolyData(slot, pin);
            if (!geometry) continue;
            // The pin actor's matrix alone places the pin; the tooth's world transform is not
            // applied on top. Every pin with geometry must have an actor, as it is used unchecked.
            auto placed = CommonTransformByMatrix(pins->GetPinActor(slot, pin)->GetMatrix(), geometry);
            if (placed) append->AddInputData(placed);
        }
    }
    return AppendAll(append);
}

// Joins the teeth and pins from BuildJawMesh with the planted teeth and writes them as one ASCII
// STL. Failures return through Refuse; success clears LastError.
bool ToothDataFile::ExportJawStl(int jaw, DentalArchAssembly* arch, const std::string& path) {
    if (!arch) return Refuse("There is no arch model to export.");
    if (path.empty()) return Refuse("No file name was given for the jaw export.");
    vtkNew<vtkAppendPolyData> append;
    vtkSmartPointer<vtkPolyData> teeth = arch->BuildJawMesh(jaw, PinSet);
    vtkSmartPointer<vtkPolyData> planted = arch->GetPlantingTeeth()->GetJawPolyData(jaw);
    append->AddInputData(teeth);
    append->AddInputData(planted);
    vtkSmartPointer<vtkPolyData> whole = AppendAll(append);

    // Writing goes to a neighbouring file first, so a failed write leaves an existing file at the
    // path as it was.
    const std::string temp = path + ".part";
    vtkNew<vtkSTLWriter> writer;
    writer->SetInputData(whole);
    writer->SetFileName(temp.c_str());
    writer->SetFileTypeToASCII();
    // The tests run in order, so the rename happens only after a write that returned 1 with no
    // error code. On failure the partial file is removed.
    if (writer->Write() != 1 || writer->GetErrorCode() != 0 || std::rename(temp.c_str(), path.c_str()) != 0) {
        std::remove(temp.c_str());
        return Refuse("Cannot write the jaw mesh to " + path + ".");
    }
    LastError.clear();
    return true;
}
