// What the root, jaw-bone, pin and distance tests share: a panel over a case
// folder, gum-line records made from a crown's border, meshes written as STL.
#pragma once

#include "core/ToothLocalFrame.h"
#include "model/DentalArchAssembly.h"
#include "model/GumLineCurve.h"
#include "model/IArchCase.h"
#include "model/IToothGumLines.h"
#include "model/ToothActor.h"

#include <vtkCubeSource.h>
#include <vtkNew.h>
#include <vtkPolyData.h>
#include <vtkSTLReader.h>
#include <vtkSTLWriter.h>
#include <vtkSmartPointer.h>
#include <vtkTransform.h>
#include <vtkTriangleFilter.h>

#include <array>
#include <cmath>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace fixtures {

// The working panel of an open case as the dental model reads it.
class CasePanel : public IArchCase {
public:
    CasePanel(DentalArchAssembly* arch, std::string folder, std::string number = "100001",
              vtkRenderer* renderer = nullptr)
        : arch_(arch), folder_(std::move(folder)), number_(std::move(number)), renderer_(renderer) {}
    DentalArchAssembly* GetDentalArch() override { return arch_; }
    std::string GetCaseFolder() const override { return folder_; }
    std::string GetCaseNumber() const override { return number_; }
    vtkRenderer* GetSceneRenderer() override { return renderer_; }

    DentalArchAssembly* arch_;
    std::string folder_, number_;
    vtkRenderer* renderer_;
};

// A closed box of triangles.
inline vtkSmartPointer<vtkPolyData> Box(double x0, double x1, double y0, double y1, double z0, double z1) {
    vtkNew<vtkCubeSource> cube;
    cube->SetBounds(x0, x1, y0, y1, z0, z1);
    vtkNew<vtkTriangleFilter> triangles;
    triangles->SetInputConnection(cube->GetOutputPort());
    triangles->Update();
    auto mesh = vtkSmartPointer<vtkPolyData>::New();
    mesh->DeepCopy(triangles->GetOutput());
    return mesh;
}

inline void WriteStl(const std::filesystem::path& path, vtkPolyData* mesh) {
    std::filesystem::create_directories(path.parent_path());
    vtkNew<vtkSTLWriter> writer;
    writer->SetInputData(mesh);
    writer->SetFileName(path.c_str());
    writer->SetFileTypeToBinary();
    writer->Write();
}

inline vtkSmartPointer<vtkPolyData> ReadStl(const std::filesystem::path& path) {
    vtkNew<vtkSTLReader> reader;
    reader->SetFileName(path.c_str());
    reader->Update();
    auto mesh = vtkSmartPointer<vtkPolyData>::New();
    mesh->DeepCopy(reader->GetOutput());
    return mesh;
}

// A mesh point carried through a transform.
inline std::array<double, 3> Through(vtkLinearTransform* t, const double p[3]) {
    std::array<double, 3> out{};
    t->TransformPoint(p, out.data());
    return out;
}

// Gum-line records of one tooth, as the gum-line store keeps them: the
// border points cut into chunks of 50, each chunk's points after its first
// in record c + 1, with the outward direction across the border.
class GumLineRecords : public IToothGumLines {
public:
    GumLineRecords() { table_.fill(nullptr); }
    vtkPolyData* GetToothGumLine(int) override { return nullptr; }
    GumLineCurve* const* GetCurvesOfTooth(int slot) override { return slot == slot_ ? table_.data() : nullptr; }

    void Set(int slot, const std::vector<Vector3d>& points, const std::vector<Vector3d>& across) {
        slot_ = slot;
        records_.clear();
        table_.fill(nullptr);
        const int count = static_cast<int>(points.size());
        const int chunks = (count + 49) / 50;
        for (int c = 0; c < chunks && c + 1 < kCurvesPerTooth; ++c) {
            const int start = 50 * c;
            const int size = c + 1 < chunks ? 50 : count - 50 * (chunks - 1);
            auto record = std::make_unique<GumLineCurve>();
            for (int m = 1; m < size; ++m) {
                for (int i = 0; i < 3; ++i) {
                    record->points[m - 1][i] = points[start + m][i];
                    record->normals[m - 1][i] = across[start + m][i];
                }
            }
            record->lastIndex = size - 2;
            record->endCell = -1;
            table_[c + 1] = record.get();
            records_.push_back(std::move(record));
        }
    }

    int slot_ = -1;
    std::array<GumLineCurve*, kCurvesPerTooth> table_;
    std::vector<std::unique_ptr<GumLineCurve>> records_;
};

// The gum line of a sample crown: its lowest ring of points (the crown's open
// border), `perEdge` points on each ring edge, each with the outward
// horizontal direction of its frame.
inline void CrownBorder(ToothActor* tooth, int perEdge, std::vector<Vector3d>& points,
                        std::vector<Vector3d>& across) {
    constexpr int kRing = 72;  // points round one ring of a sample crown
    vtkPolyData* mesh = tooth->GetMesh();
    ToothLocalFrame* frame = tooth->GetFrame(0);
    for (int j = 0; j < kRing; ++j) {
        double a[3], b[3];
        mesh->GetPoint(j, a);
        mesh->GetPoint((j + 1) % kRing, b);
        for (int e = 0; e < perEdge; ++e) {
            const double f = static_cast<double>(e) / perEdge;
            const Vector3d p(a[0] + f * (b[0] - a[0]), a[1] + f * (b[1] - a[1]), a[2] + f * (b[2] - a[2]));
            Vector3d out = p - frame->HomePoint;
            out = out - frame->ZVector * out.Dot(frame->ZVector);
            out.Normalize();
            points.push_back(p);
            across.push_back(out);
        }
    }
}

}  // namespace fixtures
