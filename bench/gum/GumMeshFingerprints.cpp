// Prints a fingerprint of every jaw's gum mesh (its points, cells and point
// data, bit for bit) for the sample and the real dentition, as kept and as
// each dentition variant remakes them, each kind of gum surface, at rest and
// after each of a run of tooth moves (all of them as kept, the first few on
// a variant). A change meant to
// make the gum faster, not different, prints the same lines before and
// after it:
//   build/bench/gum/gum_mesh_fingerprints > before.txt   (and after.txt)
//   diff before.txt after.txt
#include "support/GumCaseFixtures.h"
#include "support/DentitionVariants.h"
#include "support/GumKindFixtures.h"

#include "core/MotionTransform.h"

#include <vtkCellArray.h>
#include <vtkDataArray.h>
#include <vtkPointData.h>
#include <vtkPoints.h>
#include <vtkPolyData.h>

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <optional>
#include <string>

namespace {

// FNV-1a over the bytes.
struct Hash {
    std::uint64_t h = 1469598103934665603ull;
    void Add(const void* data, std::size_t size) {
        const auto* b = static_cast<const unsigned char*>(data);
        for (std::size_t i = 0; i < size; ++i) h = (h ^ b[i]) * 1099511628211ull;
    }
};

void AddArray(Hash& hash, vtkDataArray* array) {
    if (!array) return;
    const vtkIdType values = array->GetNumberOfTuples() * array->GetNumberOfComponents();
    hash.Add(&values, sizeof values);
    hash.Add(array->GetVoidPointer(0), static_cast<std::size_t>(values) * array->GetDataTypeSize());
}

void AddCells(Hash& hash, vtkCellArray* cells) {
    if (!cells) return;
    AddArray(hash, cells->GetOffsetsArray());
    AddArray(hash, cells->GetConnectivityArray());
}

std::string Fingerprint(vtkPolyData* mesh) {
    if (!mesh) return "no mesh";
    Hash points, cells, data;
    if (mesh->GetPoints()) AddArray(points, mesh->GetPoints()->GetData());
    AddCells(cells, mesh->GetVerts());
    AddCells(cells, mesh->GetLines());
    AddCells(cells, mesh->GetPolys());
    AddCells(cells, mesh->GetStrips());
    vtkPointData* pd = mesh->GetPointData();
    for (int i = 0; pd && i < pd->GetNumberOfArrays(); ++i) AddArray(data, pd->GetArray(i));
    char text[160];
    std::snprintf(text, sizeof text, "points %lld %016llx cells %lld %016llx data %016llx",
                  static_cast<long long>(mesh->GetNumberOfPoints()), static_cast<unsigned long long>(points.h),
                  static_cast<long long>(mesh->GetNumberOfCells()), static_cast<unsigned long long>(cells.h),
                  static_cast<unsigned long long>(data.h));
    return text;
}

// One move of a tooth: along its axes (mm) or about its centre (degrees).
struct Move {
    int slot;
    double dx, dy, dz;
    float turnX, turnZ;
};
// Front, side and back teeth of both jaws, pushed and turned each way,
// some of them twice so that a move lands on a moved neighbour.
constexpr Move kMoves[] = {
    {5, 0.4, 0.0, 0.0, 0.0f, 0.0f},   {8, 0.0, 0.6, 0.0, 0.0f, 0.0f},  {2, 0.0, 0.0, 0.0, 0.0f, 7.0f},
    {13, -0.5, 0.3, 0.2, 0.0f, 0.0f}, {28, 0.3, -0.4, 0.0, 0.0f, 0.0f}, {24, 0.0, 0.0, 0.0, 6.0f, 0.0f},
    {30, 0.0, 0.0, 0.0, 0.0f, -9.0f}, {26, 0.8, 0.0, -0.3, 0.0f, 0.0f}, {9, 0.0, 0.0, 0.0, -5.0f, 4.0f},
    {21, -0.6, 0.6, 0.0, 0.0f, 0.0f}, {6, 1.2, 0.0, 0.0, 0.0f, 0.0f},   {22, 0.0, 0.0, 0.0, 0.0f, 12.0f},
};

void PrintJaws(const char* name, const std::string& when, gumfixtures::GumCaseOfKind& c) {
    for (int jaw = 0; jaw < 2; ++jaw)
        std::printf("%s %s jaw %d: %s\n", name, when.c_str(), jaw, Fingerprint(c.gum->GetJawPolyData(jaw)).c_str());
}

// Moves a variant's teeth take.
constexpr int kVariantMoves = 4;

void PrintCase(gumfixtures::GumCase which, const std::string& caseName, int kind, const char* kindName,
               std::optional<testsupport::DentitionVariant> variant) {
    gumfixtures::RemakeCrowns remake;
    if (variant)
        remake = [v = *variant](ToothDataFile& file, std::string* error) {
            return testsupport::MakeDentitionVariant(file, v, 7u, error);
        };
    gumfixtures::GumCaseOfKind c(which, kind, remake);
    const std::string name = caseName + " " + kindName;
    if (!c.gum) {
        std::printf("%s: not made: %s\n", name.c_str(), c.error.c_str());
        return;
    }
    PrintJaws(name.c_str(), "at rest", c);
    int moves = 0;
    for (const Move& move : kMoves) {
        if (variant && moves++ == kVariantMoves) break;
        ToothActor* tooth = c.tooth(move.slot);
        if (!tooth) {
            std::printf("%s no tooth %d\n", name.c_str(), move.slot);
            continue;
        }
        MotionTransform* motion = tooth->GetMotionTransform();
        if (move.dx != 0.0) motion->Translate(move.dx, 0.0, 0.0, 0, move.dx);
        if (move.dy != 0.0) motion->Translate(0.0, move.dy, 0.0, 1, move.dy);
        if (move.dz != 0.0) motion->Translate(0.0, 0.0, move.dz, 2, move.dz);
        const Vector3f centre = tooth->GetRotateCenterWorld();
        if (move.turnX != 0.0f) motion->RotateXAbout(move.turnX, centre);
        if (move.turnZ != 0.0f) motion->RotateZAbout(move.turnZ, centre);
        tooth->SetMoved(true);
        const int slots[] = {move.slot};
        c.surface->MarkTeethChanged(move.slot < 17 ? 0 : 1, slots, 1);
        c.gum->FinishMeshBuild();
        PrintJaws(name.c_str(), "after moving " + std::to_string(move.slot), c);
    }
    c.gum->Rebuild();
    PrintJaws(name.c_str(), "rebuilt", c);
}

}  // namespace

int main() {
    const struct {
        gumfixtures::GumCase which;
        const char* name;
    } cases[] = {{gumfixtures::GumCase::Sample, "sample"}, {gumfixtures::GumCase::Real, "real"}};
    for (const auto& which : cases)
        for (const gumfixtures::GumKind& kind : gumfixtures::kGumKinds) {
            PrintCase(which.which, which.name, kind.kind, kind.name, std::nullopt);
            for (const testsupport::DentitionVariantName& v : testsupport::kDentitionVariants)
                PrintCase(which.which, std::string(which.name) + " " + v.name, kind.kind, kind.name, v.variant);
        }
    return 0;
}
