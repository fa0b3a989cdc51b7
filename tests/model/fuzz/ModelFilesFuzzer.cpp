// libFuzzer targets for the case files the dental model reads (built only
// with MALVORA_FUZZ), one define a reader: ROOT_FILE, CROWN_AXES,
// ARCH_FORMS (an input starting with 'A' is read as the standard text file,
// any other as a chart file), POINT_MARKERS, OCCLUSAL_PLACEMENT,
// LINKING_AXIS, PLANTED_TEETH. The model is built once from a small case. Whatever is read,
// what the model then holds lies within a case; a refused file changes
// nothing.
#include "ArchModelSeeds.h"

#include "../CrownAxisFiles.h"
#include "core/CheckedValue.h"
#include "model/ArchFormChart.h"
#include "model/ClinicalCrownMajorAxis.h"
#include "model/JawBone.h"
#include "model/OcclusalPlane.h"
#include "model/PlantingTeethCollection.h"
#include "model/ToothPointMarkers.h"
#include "model/ToothRoot.h"
#include "platform/fs.h"
#include "platform/ui.h"
#include "support/PeripheryFixtures.h"

#include <vtkCellArray.h>
#include <vtkLinearTransform.h>
#include <vtkMatrix4x4.h>
#include <vtkOpenGLActor.h>
#include <vtkProp3D.h>
#include <vtkTransform.h>

#include <cmath>
#include <cstdint>
#include <cstring>

namespace {

// Members are initialised in the order they are declared, and each needs the ones above it: the
// arch is built from the file, and the panel takes the arch and the folder. Reordering them would
// use members before they exist.
struct Model {
    std::unique_ptr<ToothDataFile> file = fuzzseeds::SmallCase();
    vtkSmartPointer<DentalArchAssembly> arch = casetool::BuildArchModel(*file);
    std::string folder = fuzzsupport::ScratchFolder() + "/case";
    fixtures::CasePanel panel{arch, folder};
    Model() {
        // The readers' inputs are written below this folder, and the linking axis goes into
        // JawBone, so there is no point in going on without it.
        if (!files::MakeFolders(folder + "/Working Folder/JawBone")) std::abort();
        // The arch is given the panel's address, so a Model must stay where it was built; TheModel
        // makes it on the heap and does not move it.
        arch->SetCase(&panel);
    }
};

Model& TheModel() {
    static Model* model = new Model;  // kept to the end: the model uses the file's meshes
    return *model;
}

// The first call builds the model and with it the folder, so a path from here can be written to at
// once. The name may include a subfolder.
std::string Working(const std::string& name) { return TheModel().folder + "/Working Folder/" + name; }

// The size is passed along because fuzz input may hold zero bytes, which would otherwise end the
// string early.
std::string Input(const std::uint8_t* data, std::size_t size) { return std::string(reinterpret_cast<const char*>(data), size); }

// A null mesh counts as sound, since the loop then does not run. Callers that need a mesh must
// test for it themselves.
[[maybe_unused]] bool SoundMesh(vtkPolyData* mesh) {
    for (vtkIdType i = 0; mesh && i < mesh->GetNumberOfPoints(); ++i) {
        double p[3];
        mesh->GetPoint(i, p);
        if (!checked::Coordinates(p, 3)) return false;
    }
    return true;
}

// A polyline of n points up from (x, y, 0).
[[maybe_unused]] vtkSmartPointer<vtkPolyData> UpLine(double x, double y, int n) {
    auto line = vtkSmartPointer<vtkPolyData>::New();
    vtkNew<vtkPoints> points;
    vtkNew<vtkCellArray> cells;
    for (int i = 0; i < n; ++i) {
        points->InsertNextPoint(x, y, 0.5 * i);
        // Each point after the first is joined to the one before, so n points give n - 1 segments
        // and a single point gives none.
        if (i > 0) {
            const vtkIdType ids[2] = {i - 1, i};
            cells->InsertNextCell(2, ids);
        }
    }
    line->SetPoints(points);
    line->SetLines(cells);
    return line;
}

[[maybe_unused]] bool SoundPoints(ToothPointMarkers* set) {
    for (int slot = 0; slot < ToothPointMarkers::kSlotCount; ++slot)
        for (int i = 0; i < ToothPointMarkers::kPointsPerSlot; ++i) {
            // An x of kEmpty marks an unused place, whose y and z are not looked at.
            const TaggedPoint3f& p = set->GetPoint(slot, i);
            if (p.x != TaggedPoint3f::kEmpty &&
                !(checked::Coordinate(p.x) && checked::Coordinate(p.y) && checked::Coordinate(p.z)))
                return false;
        }
    return true;
}

}  // namespace

#if defined(ROOT_FILE)

namespace {

// This must be the name SaveRootFile(1) writes, because Seed reads the saved file back from here,
// and also one that Load picks up from the case folder.
const std::string& RootPath() {
    static const std::string path = Working("toothroot(100001).tr");
    return path;
}

std::string Seed() {
    DentalArchAssembly* arch = TheModel().arch;
    // Slots 8 and 25 are the two that hold crowns in the small case, so GetTooth has a tooth to
    // give for each.
    for (int slot : {8, 25}) {
        ToothRoot* root = arch->GetRootAssembly()->GetRoot(slot);
        root->SetTooth(arch->GetTooth(slot));
        root->SetMesh(fixtures::Box(slot - 1, slot + 1, -1, 1, -9, -1));
        root->UpdateTransform(slot, arch);
        arch->GetRootAssembly()->SetHasRoot(slot, true);
    }
    if (!arch->SaveRootFile(1)) std::abort();
    return fuzzsupport::ReadBytes(RootPath());
}

}  // namespace

// Making the seed also leaves roots in slots 8 and 25 of the shared model, so the first input is
// loaded over roots already there.
extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
    fuzzsupport::SeedEmptyCorpus(argc, argv, {{"toothroot.tr", Seed()}});
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    fuzzsupport::WriteBytes(RootPath(), Input(data, size));
    // The root assembly belongs to the shared model and outlives each input. The result of Load is
    // not consulted: whatever roots are held afterwards, newly read or kept from before, must be
    // within bounds.
    ToothRootAssembly* roots = TheModel().arch->GetRootAssembly();
    roots->Load(TheModel().folder);
    for (int slot = 0; slot < ToothRootAssembly::kSlotCount; ++slot)
        if (roots->HasRoot(slot))
            fuzzsupport::Require(SoundMesh(roots->GetRoot(slot)->GetMesh()), "a root mesh beyond a case");
    return 0;
}

#elif defined(CROWN_AXES)

namespace {

// The lines stand at x 0.5 and 5.5, where the two crowns' frames have their home points. With
// steps of 0.5, 11 points reach a height of 5 and 7 points a height of 3.
std::string Seed() {
    auto a = UpLine(0.5, 0.5, 11), b = UpLine(5.5, 0.5, 7);
    return fixtures::AxisFile(TheModel().arch, {{8, {a, 4}}, {25, {b, 2}}});
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
    fuzzsupport::SeedEmptyCorpus(argc, argv, {{"axes.crma", Seed()}});
    return 0;
}

// Loads a known good file first, then the input, into the same axes object. That gives a refusal
// something to be compared with; on an empty object, a reader that cleared the axes before
// refusing would go unnoticed.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static const std::string seed = Seed();
    DentalArchAssembly* arch = TheModel().arch;
    vtkSmartPointer<ClinicalCrownMajorAxis> axes = ClinicalCrownMajorAxis::New(0.2f);
    axes->SetDentalArch(arch);
    // LoadFile takes the folder and not a file name, so seed and input must share one path, and
    // the seed has to be loaded before the input overwrites it.
    fuzzsupport::WriteBytes(Working(ClinicalCrownMajorAxis::kFileName), seed);
    if (!axes->LoadFile(TheModel().folder, arch)) std::abort();
    const std::string before = axes->WriteBytes();
    // Taken as a number, not a pointer, so that it still tells the old state after the second
    // load. Only slot 8's contour is compared this way.
    const vtkIdType contour8 = axes->GetContour(8)->GetNumberOfPoints();
    fuzzsupport::WriteBytes(Working(ClinicalCrownMajorAxis::kFileName), Input(data, size));
    if (!axes->LoadFile(TheModel().folder, arch)) {
        fuzzsupport::Require(axes->WriteBytes() == before && axes->GetContour(8)->GetNumberOfPoints() == contour8,
                             "a refused crown-axis file changed the axes");
        return 0;
    }
    fuzzsupport::Require(SoundPoints(axes), "an accepted crown-axis file holds a point beyond a case");
    for (int slot : {8, 25}) {
        fuzzsupport::Require(SoundMesh(axes->GetContour(slot)), "an accepted contour beyond a case");
        // A slot may have no reference point, in which case there is nothing to check.
        if (const float* p = axes->GetReferencePoint(slot))
            fuzzsupport::Require(checked::Coordinates(p, 3), "a reference point beyond a case");
    }
    return 0;
}

#elif defined(ARCH_FORMS)

namespace {

// Starts with 'A', so as a corpus entry it takes the text branch of the target below.
const char* const kStandard = "AFC standard arch form\r\nx,y\r\n-25,-30\r\n-20,-10\r\n-12,2\r\n0,6\r\n12,2\r\n20,-10\r\n25,-30\r\n";

// Makes a chart file by way of the program's own writer: the text form is loaded, given a
// placement and saved. The bytes are returned, so later writes to the folder do not affect the
// seed.
std::string ChartSeed() {
    fuzzsupport::WriteBytes(Working("StandardArchForm.txt"), kStandard);
    auto chart = vtkSmartPointer<ArchFormChart>::Take(ArchFormChart::New());
    if (!chart->LoadStandardArchForm(0, Working("StandardArchForm.txt").c_str(), nullptr)) std::abort();
    vtkNew<vtkTransform> place;
    // vtkTransform premultiplies by default, so a point is scaled first, then moved, and turned
    // last. Swapping these calls would give another placement.
    place->RotateZ(12);
    place->Translate(3, -2, 1);
    place->Scale(1.1, 1.1, 1.1);
    chart->SetUserTransform(place);
    if (!chart->SaveFile(Working("seed.ac"))) std::abort();
    return fuzzsupport::ReadBytes(Working("seed.ac"));
}

// Copies the points out, so a list taken before a load can be compared with one taken after it.
std::vector<Vector3d> Points(ArchFormChart* chart) {
    std::vector<Vector3d> out;
    for (int k = 0; k < ArchFormChart::kPointCount; ++k) out.push_back(chart->GetControlPoint(k));
    return out;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
    fuzzsupport::SeedEmptyCorpus(argc, argv, {{"chart.ac", ChartSeed()}, {"StandardArchForm.txt", kStandard}});
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static const std::string seed = ChartSeed();
    const std::string input = Input(data, size);
    // The size is tested first because an empty input has no first byte; it goes on to the chart
    // reader.
    if (size > 0 && data[0] == 'A') {
        Vector3d points[ArchFormChart::kPointCount];
        std::string reason;
        if (!ArchFormChart::ParseStandardArchForm(input, points, &reason)) {
            fuzzsupport::Require(!reason.empty(), "a refusal without a reason");
            return 0;
        }
        // The text gives only x and y, so z must be exactly 0 and not merely near it.
        for (const Vector3d& p : points)
            fuzzsupport::Require(checked::Coordinate(p.x) && checked::Coordinate(p.y) && p.z == 0.0,
                                 "an accepted standard arch form beyond a case");
        return 0;
    }
    // A refused chart file is named to the user: answered here.
    platform::Responder answers([](const platform::Prompt&) { return platform::Answer::Id(IDOK); });
    auto chart = vtkSmartPointer<ArchFormChart>::Take(ArchFormChart::New());
    fuzzsupport::WriteBytes(Working("kept.ac"), seed);
    if (!chart->LoadFile(Working("kept.ac").c_str())) std::abort();
    const std::vector<Vector3d> before = Points(chart);
    // The input has its own file name, apart from the seed's, and goes into the chart that already
    // holds the seed's points.
    fuzzsupport::WriteBytes(Working("input.ac"), input);
    if (!chart->LoadFile(Working("input.ac").c_str())) {
        fuzzsupport::Require(Points(chart) == before, "a refused chart file changed the chart");
        return 0;
    }
    for (const Vector3d& p : Points(chart))
        fuzzsupport::Require(checked::Coordinate(p.x) && checked::Coordinate(p.y) && checked::Coordinate(p.z),
                             "an accepted chart beyond a case");
    return 0;
}

#elif defined(POINT_MARKERS)

namespace {

// Gives the same markers in either of the two file forms. The untagged one is cut from the tagged
// bytes.
std::string Seed(bool tagged) {
    auto set = ToothPointMarkers::New(0.4f);
    set->SetDentalArch(TheModel().arch);
    set->AddPointWithTag(8, Vector3d(1, 0.5, 1), 3);
    set->AddPointWithTag(25, Vector3d(6, 0.5, 1), 4);
    const std::string bytes = set->WriteBytes();
    if (tagged) return bytes;
    std::string untagged;
    // Each record is 16 bytes, of which the first 12 are kept. Record 2 starts at byte 32, so
    // bytes 32 to 43 are copied and 44 to 47 dropped; 4000 records shrink from 64000 bytes to
    // 48000.
    for (int r = 0; r < 4000; ++r) untagged += bytes.substr(16 * std::size_t(r), 12);
    return untagged;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
    fuzzsupport::SeedEmptyCorpus(argc, argv, {{"DentalArch.dat", Seed(true)}, {"DentalArch-untagged.dat", Seed(false)}});
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static const std::string seed = Seed(true);
    auto set = ToothPointMarkers::New(0.4f);
    set->SetDentalArch(TheModel().arch);
    fuzzsupport::WriteBytes(Working("kept.dat"), seed);
    if (!set->LoadFile(Working("kept.dat").c_str())) std::abort();
    fuzzsupport::WriteBytes(Working("DentalArch.dat"), Input(data, size));
    if (!set->LoadFile(Working("DentalArch.dat").c_str())) {
        // Compares with the seed itself, which relies on markers that were loaded from bytes being
        // written back as the same bytes.
        fuzzsupport::Require(set->WriteBytes() == seed, "a refused marker file changed the markers");
        return 0;
    }
    // The length alone tells the two forms apart from everything else, so a file of another size
    // must not have been accepted.
    fuzzsupport::Require(size == ToothPointMarkers::kByteSize || size == ToothPointMarkers::kUntaggedByteSize,
                         "a marker file of no form's length was read");
    fuzzsupport::Require(SoundPoints(set), "an accepted marker file holds a point beyond a case");
    return 0;
}

#elif defined(OCCLUSAL_PLACEMENT)

namespace {

// Three placements of 16 floats each, 192 bytes in all, turned by 5, 15 and 25 degrees. They are
// built from turns and moves only, with no scaling, because an accepted placement has to be rigid.
std::string Seed() {
    std::string bytes;
    for (int which = 0; which < 3; ++which) {
        vtkNew<vtkTransform> t;
        t->RotateWXYZ(10.0 * which + 5, 0.2, 1, 0.3);
        t->Translate(which, -2.5, 4);
        for (int i = 0; i < 16; ++i) {
            // Elements go out row by row: i = 7 is row 1, column 3, the y part of the translation.
            const float v = static_cast<float>(t->GetMatrix()->GetElement(i / 4, i % 4));
            bytes.append(reinterpret_cast<const char*>(&v), 4);
        }
    }
    return bytes;
}

// Returns the matrix as raw bytes, so comparing two results finds even the smallest change. A grid
// without a transform gives "none", which cannot equal the 128 bytes of a matrix.
std::string Placement(vtkProp3D* grid) {
    vtkLinearTransform* t = grid->GetUserTransform();
    if (!t) return "none";
    double m[16];
    vtkMatrix4x4::DeepCopy(m, t->GetMatrix());
    return std::string(reinterpret_cast<const char*>(m), sizeof m);
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
    fuzzsupport::SeedEmptyCorpus(argc, argv, {{"UpOcclusal.os", Seed()}});
    return 0;
}

// The same number, 1, is used for both loads, and the lower dot grid is where the result is looked
// for. The seed goes in first so that a refusal has a placement to preserve.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static const std::string seed = Seed();
    OcclusalPlane plane;
    fuzzsupport::WriteBytes(Working("kept.os"), seed);
    if (!plane.LoadMatrixFile(1, Working("kept.os"))) std::abort();
    const std::string before = Placement(plane.GetLowerDotGrid());
    fuzzsupport::WriteBytes(Working("input.os"), Input(data, size));
    if (!plane.LoadMatrixFile(1, Working("input.os"))) {
        fuzzsupport::Require(Placement(plane.GetLowerDotGrid()) == before, "a refused placement file changed the plane");
        return 0;
    }
    double m[16];
    vtkMatrix4x4::DeepCopy(m, plane.GetLowerDotGrid()->GetUserTransform()->GetMatrix());
    fuzzsupport::Require(checked::Rigid(m), "an accepted placement is not rigid");
    return 0;
}

#elif defined(PLANTED_TEETH)

namespace {

// Two planted teeth, one in each jaw, with frames a library tooth gets.
const std::string& Seed() {
    // Built once, on the first call, and returned by reference afterwards.
    static const std::string seed = [] {
        PlantingTeethCollection planted;
        planted.SetPanel(&TheModel().panel);
        for (int slot : {5, 28}) {
            vtkNew<ToothLocalFrame> frame;
            frame->SetFrame(Vector3d(slot, 0.5, 0.5), Vector3d(1, 0, 0), Vector3d(0, 1, 0), Vector3d(0, 0, 1));
            // For slot 5 the box is given 4 and 6 with the frame at x 5, so the two teeth lie well
            // apart and differ in the file.
            planted.PlantTooth(nullptr, fixtures::Box(slot - 1, slot + 1, 0, 1, 0, 1), slot, frame);
        }
        return planted.WriteBytes();
    }();
    return seed;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
    fuzzsupport::SeedEmptyCorpus(argc, argv, {{"PlantingTeeth.ptee", Seed()}});
    return 0;
}

// The collection is new for each input, so a refused file must leave every slot empty, and no
// earlier state needs to be saved.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    fuzzsupport::WriteBytes(Working("PlantingTeeth.ptee"), Input(data, size));
    PlantingTeethCollection planted;
    // LoadFile takes no path, so the panel has to be set before it is called.
    planted.SetPanel(&TheModel().panel);
    if (!planted.LoadFile()) {
        for (int slot = 0; slot < PlantingTeethCollection::kSlotCount; ++slot)
            fuzzsupport::Require(!planted.GetToothActor(slot), "a refused file planted a tooth");
        return 0;
    }
    for (int slot = 0; slot < PlantingTeethCollection::kSlotCount; ++slot) {
        ToothActor* tooth = planted.GetToothActor(slot);
        // The file begins with one byte a slot, and a nonzero byte marks a planted tooth. A slot
        // past the end counts as unmarked: with 5 bytes of input, slot 5 must be empty. The size
        // is tested first so that data is not read beyond its end.
        fuzzsupport::Require(!tooth == (size <= std::size_t(slot) || data[slot] == 0),
                             "the planted teeth are not those the file marks");
        if (!tooth) continue;
        fuzzsupport::Require(SoundMesh(tooth->GetMesh()), "a planted tooth beyond a case");
        for (int k = 0; k < 3; ++k)
            fuzzsupport::Require(fuzzseeds::SoundFrame(tooth->GetFrame(k)), "a planted tooth's frame is not usable");
    }
    return 0;
}

#else  // LINKING_AXIS

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
    fuzzsupport::SeedEmptyCorpus(argc, argv, {{"LinkingAxis.txt", "-48.5 12.25 3.0\r\n47.75 11.5 2.5\r\n"}});
    return 0;
}

// The bones object is new for each input, so an axis found afterwards can only come from this
// file. Having none is a valid outcome and leaves nothing to check.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    fuzzsupport::WriteBytes(Working("JawBone/LinkingAxis.txt"), Input(data, size));
    JawBone bones;
    bones.SetOwner(&TheModel().panel);
    bones.LoadLinkingAxis();
    if (!bones.HasAxis()) return 0;
    const Vector3d d = bones.GetAxisDirection(), c = bones.GetAxisCenter();
    // The direction must have been scaled to length 1. A NaN length also fails here, because a
    // comparison with NaN is false.
    fuzzsupport::Require(std::fabs(d.Length() - 1.0) < 1e-6, "an axis direction that is not a direction");
    fuzzsupport::Require(checked::Coordinate(c.x) && checked::Coordinate(c.y) && checked::Coordinate(c.z),
                         "an axis centre beyond a case");
    return 0;
}

#endif
