// Small synthetic teeth and jaws for the dental-model tests.
#pragma once

#include "collision/CollidableMesh.h"
#include "core/MotionTransform.h"
#include "core/ToothLocalFrame.h"
#include "model/DentalArchAssembly.h"
#include "model/IArchCase.h"
#include "model/JawAssembly.h"
#include "model/ToothActor.h"

#include <vtkCellArray.h>
#include <vtkMatrix4x4.h>
#include <vtkNew.h>
#include <vtkPointData.h>
#include <vtkPoints.h>
#include <vtkPolyData.h>
#include <vtkSmartPointer.h>
#include <vtkTransform.h>
#include <vtkUnsignedCharArray.h>

#include <random>
#include <vector>
#include <string>

namespace fixtures {

// A tetrahedron with white "RGB" point colours.
inline vtkSmartPointer<vtkPolyData> Tetrahedron(double size = 1.0) {
    auto mesh = vtkSmartPointer<vtkPolyData>::New();
    vtkNew<vtkPoints> points;
    points->SetDataTypeToFloat();
    points->InsertNextPoint(0, 0, 0);
    points->InsertNextPoint(size, 0, 0);
    points->InsertNextPoint(0, size, 0);
    points->InsertNextPoint(0, 0, size);
    mesh->SetPoints(points);
    vtkNew<vtkCellArray> polys;
    // Each triangle is wound so that its normal points out of the solid; for example 0, 2, 1 on
    // the base z = 0 faces down. Changing the order of the corners would turn a face inward.
    const vtkIdType tris[4][3] = {{0, 2, 1}, {0, 1, 3}, {0, 3, 2}, {1, 2, 3}};
    for (const auto& t : tris) polys->InsertNextCell(3, t);
    mesh->SetPolys(polys);
    vtkNew<vtkUnsignedCharArray> rgb;
    rgb->SetName("RGB");
    rgb->SetNumberOfComponents(3);
    // The tuples are allocated before the loop because SetComponent does not grow the array. There
    // is one for each of the four points.
    rgb->SetNumberOfTuples(4);
    for (int i = 0; i < 4; ++i)
        for (int c = 0; c < 3; ++c) rgb->SetComponent(i, c, 255);
    mesh->GetPointData()->AddArray(rgb);
    return mesh;
}

// Gives null when the mesh has no "RGB" array or holds it in another type. The array belongs to
// the mesh.
inline vtkUnsignedCharArray* Colours(vtkPolyData* mesh) {
    return vtkUnsignedCharArray::SafeDownCast(mesh->GetPointData()->GetArray("RGB"));
}

// A random rigid motion: a turn about a random axis and a shift.
inline void RandomRigid(std::mt19937& rng, vtkTransform* t) {
    std::uniform_real_distribution<double> u(-1.0, 1.0);
    t->Identity();
    // With PostMultiply the shift comes after the turn, so it lands unrotated in the matrix's last
    // column.
    t->PostMultiply();
    // Adding 1.5 keeps the axis's z at 0.5 or more, so the axis cannot be the zero vector. The
    // angle lies within 180 degrees either way.
    t->RotateWXYZ(180.0 * u(rng), u(rng), u(rng), u(rng) + 1.5);
    t->Translate(10 * u(rng), 10 * u(rng), 10 * u(rng));
    t->Update();
}

// A random right-handed orthonormal frame at a random origin.
inline void RandomFrame(std::mt19937& rng, ToothLocalFrame* frame) {
    vtkNew<vtkTransform> t;
    RandomRigid(rng, t);
    // Column 3 is the moved origin and columns 0 to 2 are the moved x, y and z axes. A rigid
    // motion keeps them orthonormal and right-handed, as a frame needs.
    vtkMatrix4x4* m = t->GetMatrix();
    frame->SetFrame(Vector3d(m->GetElement(0, 3), m->GetElement(1, 3), m->GetElement(2, 3)),
                    Vector3d(m->GetElement(0, 0), m->GetElement(1, 0), m->GetElement(2, 0)),
                    Vector3d(m->GetElement(0, 1), m->GetElement(1, 1), m->GetElement(2, 1)),
                    Vector3d(m->GetElement(0, 2), m->GetElement(1, 2), m->GetElement(2, 2)));
}

// A collision-mesh view that only lists points.
class PointList : public CollidableMesh {
public:
    explicit PointList(std::vector<Vector3d> points) : points_(std::move(points)) {}
    int GetNumberOfPoints() const override { return static_cast<int>(points_.size()); }
    const std::vector<Vector3d>& GetPointList() const override { return points_; }

private:
    std::vector<Vector3d> points_;
};

// A dental arch model with two jaws; teeth are added with AddTooth.
// A point of the tooth's mesh where the tooth now stands.
inline Vector3d World(ToothActor* tooth, const Vector3d& p) {
    vtkNew<vtkTransform> t;
    // Fetched anew on each call, so the answer follows a tooth that has moved since.
    tooth->GetWorldTransform(t, false);
    double in[3] = {p.x, p.y, p.z}, out[3];
    t->TransformPoint(in, out);
    return Vector3d(out[0], out[1], out[2]);
}

// The working panel as the arch-form charts see it: just its arch model.
class ArchPanel : public IArchCase {
public:
    explicit ArchPanel(DentalArchAssembly* arch) : arch_(arch) {}
    DentalArchAssembly* GetDentalArch() override { return arch_; }

private:
    // Not owned: the arch must outlive the panel.
    DentalArchAssembly* arch_;
};

struct Arch {
    vtkSmartPointer<DentalArchAssembly> arch = vtkSmartPointer<DentalArchAssembly>::New();
    // Borrowed pointers: the arch holds the jaws as parts, so they last as long as it does.
    JawAssembly* upper;
    JawAssembly* lower;
    std::vector<vtkSmartPointer<vtkPolyData>> meshes;  // the tooth data file's part

    Arch() {
        upper = MakeJaw("Upper Arch");
        lower = MakeJaw("Lower Arch");
        arch->UpperJaw = upper;
        arch->LowerJaw = lower;
    }

    JawAssembly* MakeJaw(const char* name) {
        JawAssembly* jaw = JawAssembly::New();
        jaw->SetName(name);
        jaw->GetFrame()->SetFrame(Vector3d(0, 0, 0), Vector3d(1, 0, 0), Vector3d(0, 1, 0), Vector3d(0, 0, 1));
        jaw->SetDentalArch(arch);
        arch->AddPart(jaw);
        // New gave one reference and AddPart took another. Giving up the first leaves the arch as
        // owner, and the returned pointer stays valid through it.
        jaw->Delete();
        return jaw;
    }

    ToothActor* AddTooth(int slot) {
        // The size grows with the slot, so teeth differ in shape: slot 3 gives 1.3 and slot 20
        // gives 3.0.
        auto mesh = Tetrahedron(1.0 + 0.1 * slot);
        meshes.push_back(mesh);
        ToothActor* tooth = ToothActor::New();
        tooth->SetMesh(mesh);
        tooth->SetName(std::to_string(slot));
        // Integer division splits the jaws: 16 / 17 is 0, an upper tooth, and 17 / 17 is 1, a
        // lower one.
        JawAssembly* jaw = slot / 17 > 0 ? lower : upper;
        tooth->SetJawAssembly(jaw);
        tooth->SetDentalArch(arch);
        // The home point's x is the slot number, so a test can tell whose frame a tooth holds
        // after a copy.
        tooth->GetFrame(0)->SetFrame(Vector3d(slot, 0, 0), Vector3d(1, 0, 0), Vector3d(0, 1, 0),
                                     Vector3d(0, 0, 1));
        jaw->AddPart(tooth);
        tooth->Delete();
        // The tooth is entered twice: the jaw's part list keeps it alive, and the slot finds it by
        // number. The slot must lie within the table.
        arch->ToothSlots[slot] = tooth;
        return tooth;
    }
};

}  // namespace fixtures
