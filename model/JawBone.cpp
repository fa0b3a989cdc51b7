/*
 * Reads a case's two jaw-bone STL meshes and its two-point axis file, and carries them into the
 * scene through the arch's jaw-bone placements. SetOwner has to come first, because both loaders
 * build their paths from the folder it copies. The placements are used as they stand at the call,
 * so they must be loaded before the meshes and the axis. Mesh points are stored already placed,
 * while the jaw's motion stays a separate transform on the actor.
 */
#include "model/JawBone.h"

#include "core/CheckedValue.h"
#include "core/CommonMethod.h"
#include "core/MotionTransform.h"
#include "core/NumberText.h"
#include "model/DentalArchAssembly.h"
#include "model/IArchCase.h"
#include "model/JawAssembly.h"
#include "platform/fs.h"

#include <vtkObjectFactory.h>
#include <vtkPolyData.h>
#include <vtkPolyDataMapper.h>
#include <vtkProperty.h>
#include <vtkSTLReader.h>
#include <vtkSmartPointer.h>
#include <vtkTransform.h>

#include <sstream>
#include <vector>

vtkStandardNewMacro(JawBoneActor);

JawBoneActor::~JawBoneActor() { BuildTree(nullptr); }

void JawBoneActor::CopyWorldTransform(vtkTransform* target) {
    if (!target) return;
    // Reset first, so that an actor without a user transform reports the identity and not the
    // target's old contents.
    target->Identity();
    if (vtkLinearTransform* user = GetUserTransform()) target->SetMatrix(user->GetMatrix());
}

namespace {

// Six coordinates separated by white space, read in the C locale; false when
// the text holds fewer, a token that is not a number, or one that is not
// finite or lies beyond 1000 mm.
bool ReadSixNumbers(const std::string& text, double values[6]) {
    std::istringstream in(text);
    std::string token;
    for (int i = 0; i < 6; ++i) {
        // A whole token, as from_chars reads one: no '+' sign.
        if (!(in >> token) || token[0] == '+') return false;
        float v = 0.0f;
        std::size_t end = 0;
        if (!FiniteNumberC(std::string_view(token), v, &end) || end != token.size() || !checked::Coordinate(v))
            return false;
        // Values are stored as they are read, so after a false return the array may be partly
        // filled and must not be used. Text after the sixth number is ignored.
        values[i] = v;
    }
    return true;
}

}  // namespace

JawBone::JawBone() {
    // Each mapper is tied to its mesh object once, here; LoadMeshes therefore refills these same
    // objects and never replaces them.
    for (int jaw = 0; jaw < 2; ++jaw) {
        Mappers[jaw]->SetInputData(Meshes[jaw]);
        Actors[jaw]->SetMapper(Mappers[jaw]);
        Actors[jaw]->GetProperty()->SetColor(0.929, 0.902, 0.686);
    }
}

JawBone::~JawBone() {
    for (auto& actor : Actors) actor->BuildTree(nullptr);
}

void JawBone::SetOwner(IArchCase* panel) {
    Case = panel;
    CaseFolder = panel ? panel->GetCaseFolder() : std::string();
}

std::string JawBone::BonePath(const char* name) const {
    return files::FindPath(CaseFolder, std::string("\\Working Folder\\JawBone\\") + name);
}

void JawBone::LoadMeshes() {
    DentalArchAssembly* arch = Case ? Case->GetDentalArch() : nullptr;
    for (int jaw = 0; jaw < 2; ++jaw) {
        bool& has = jaw == 0 ? HasUpper : HasLower;
        const std::string path = BonePath(jaw == 0 ? "upper.stl" : "lower.stl");
        // A case without the file shows no bone, not the previous case's.
        has = !CaseFolder.empty() && files::Exists(path) && !files::IsFolder(path);
        // Emptied before the test below, so that a jaw without a file ends with an empty mesh.
        Meshes[jaw]->Initialize();
        Actors[jaw]->BuildTree(nullptr);
        JawAssembly* jawAssembly = arch ? (jaw == 0 ? arch->UpperJaw : arch->LowerJaw) : nullptr;
        // SetUserTransform keeps a reference, not a copy, so later changes to that motion object
        // move the bone without a reload.
        if (jawAssembly) Actors[jaw]->SetUserTransform(jawAssembly->GetMotion());
        if (!has) continue;
        vtkNew<vtkSTLReader> reader;
        reader->SetFileName(path.c_str());
        reader->Update();
        vtkTransform* placement = arch ? arch->GetJawBoneTransform(jaw) : nullptr;
        if (placement) placement->Update();
        auto placed =
            CommonTransformDataSet(placement, reader->GetOutput(), 3, false);
        if (placed) Meshes[jaw]->DeepCopy(placed);
        Actors[jaw]->BuildTree(Meshes[jaw]);
    }
}

// Everything is reset first, so each early return leaves no axis. The points and centre are kept
// in file coordinates, but the direction is kept in placed coordinates; GetAxisCenter applies the
// placement itself.
void JawBone::LoadLinkingAxis() {
    AxisValid = false;
    AxisPoint1.Set(0.0, 0.0, 0.0);
    AxisPoint2.Set(0.0, 0.0, 0.0);
    AxisDirection.Set(0.0, 0.0, 0.0);
    AxisCenter.Set(0.0, 0.0, 0.0);
    std::string text;
    double v[6];
    if (CaseFolder.empty() || !files::ReadFile(BonePath("LinkingAxis.txt"), text) || !ReadSixNumbers(text, v))
        return;
    const Vector3d p1(v[0], v[1], v[2]), p2(v[3], v[4], v[5]);
    DentalArchAssembly* arch = Case ? Case->GetDentalArch() : nullptr;
    double a[3] = {p1.x, p1.y, p1.z}, b[3] = {p2.x, p2.y, p2.z};
    if (arch) {
        vtkTransform* placement = arch->GetJawBoneTransform(1);
        placement->TransformPoint(a, a);
        placement->TransformPoint(b, b);
    }
    // Without an arch, (0,0,0) and (10,0,0) give direction (10,0,0), normalised to (1,0,0), and
    // centre (5,0,0).
    Vector3d direction(b[0] - a[0], b[1] - a[1], b[2] - a[2]);
    if (direction.Length() == 0.0) return;  // two equal points give no axis
    direction.Normalize();
    AxisPoint1 = p1;
    AxisPoint2 = p2;
    AxisDirection = direction;
    AxisCenter = (p1 + p2) * 0.5;
    AxisValid = true;
}

// Gives the origin when there is no axis, so callers need HasAxis to tell that from a real centre.
// A linear placement maps a midpoint to the midpoint of the mapped ends, so one transformed point
// is enough.
Vector3d JawBone::GetAxisCenter() const {
    if (!AxisValid) return Vector3d(0.0, 0.0, 0.0);
    DentalArchAssembly* arch = Case ? Case->GetDentalArch() : nullptr;
    if (!arch) return AxisCenter;
    double c[3] = {AxisCenter.x, AxisCenter.y, AxisCenter.z};
    arch->GetJawBoneTransform(1)->TransformPoint(c, c);
    return Vector3d(c[0], c[1], c[2]);
}
