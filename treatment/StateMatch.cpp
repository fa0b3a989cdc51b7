/*
 * Loads two jaw meshes as point clouds, moves them through one transform per jaw and stores each
 * transform as 16 raw floats. LoadJaws comes first, because it sets the folder SaveMatrices writes
 * to. Showing a jaw also makes it the current one, which the move methods act on; they take their
 * axes from the reference plane and do nothing without one. An actor gets a user transform only
 * from a matrix file or a first move, and a jaw without one is skipped on saving.
 */
#include "treatment/StateMatch.h"

#include "app/ICaseWindow.h"
#include "app/PlanningCase.h"
#include "core/CheckedValue.h"
#include "core/CommonMethod.h"
#include "core/NumberText.h"
#include "core/ToothLocalFrame.h"
#include "model/OcclusalPlane.h"
#include "platform/fs.h"
#include "scene/ViewCamera.h"

#include <vtkActor.h>
#include <vtkMatrix4x4.h>
#include <vtkNew.h>
#include <vtkPolyData.h>
#include <vtkPolyDataMapper.h>
#include <vtkProperty.h>
#include <vtkRenderer.h>
#include <vtkTransform.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

const char* MeshName(int jaw) { return jaw == 0 ? "\\up.stl" : "\\down.stl"; }
const char* MatrixName(int jaw) { return jaw == 0 ? "\\up.sm" : "\\down.sm"; }

// Any index other than 0 or 1 yields Z, so callers check the range first.
Vector3d Axis(ToothLocalFrame* frame, int axis) {
    return axis == 0 ? frame->GetXAxis() : axis == 1 ? frame->GetYAxis() : frame->GetZAxis();
}

}  // namespace

StateMatch::StateMatch() {
    for (int jaw = 0; jaw < 2; ++jaw) {
        transforms[jaw] = vtkSmartPointer<vtkTransform>::New();
        // Each further move is applied after the placement reached so far, which keeps shifts and
        // turns in world axes instead of the jaw's own turned ones.
        transforms[jaw]->PostMultiply();
        actors[jaw] = vtkSmartPointer<vtkActor>::New();
    }
}

// The renderer is not owned, so it has to outlive this object once set.
StateMatch::~StateMatch() {
    if (renderer)
        for (auto& actor : actors) renderer->RemoveActor(actor);
}

void StateMatch::SetRenderer(vtkRenderer* r) {
    renderer = r;
    if (renderer)
        for (auto& actor : actors) renderer->AddActor(actor);
}

void StateMatch::SetJawVisible(int jaw, bool visible) {
    if (jaw == 0)
        SetUpperJawShown(visible);
    else
        SetLowerJawShown(visible);
}

// Showing selects the jaw for moves, hiding leaves the selection alone. When both are shown in
// turn, the later one is current.
void StateMatch::SetUpperJawShown(bool shown) {
    upperShown = shown;
    actors[0]->SetVisibility(shown);
    if (shown) currentJaw = 0;
}

void StateMatch::SetLowerJawShown(bool shown) {
    lowerShown = shown;
    actors[1]->SetVisibility(shown);
    if (shown) currentJaw = 1;
}

// ---- loading and saving -------------------------------------------------------------

void StateMatch::LoadJaws(const std::string& f) {
    folder = f;
    for (int jaw = 0; jaw < 2; ++jaw) loaded[jaw] = LoadJaw(jaw);
}

// Returns false for a missing, unreadable or polygon-free mesh, before the actor is touched.
bool StateMatch::LoadJaw(int jaw) {
    const std::string path = files::FindPath(folder, MeshName(jaw));
    const std::vector<char> blob = CommonLoadStl(path.c_str());
    vtkSmartPointer<vtkPolyData> mesh = blob.empty() ? nullptr : CommonMeshFromBlob(blob.data(), blob.size());
    if (!mesh || mesh->GetNumberOfPolys() < 1) return false;
    vtkNew<vtkPolyDataMapper> mapper;
    mapper->SetInputData(mesh);
    actors[jaw]->SetMapper(mapper);
    actors[jaw]->GetProperty()->SetColor(0.7, 0.3, 0.5);
    actors[jaw]->GetProperty()->SetRepresentationToPoints();
    // The matrix goes on before the centre is taken, because the actor's centre is measured with
    // its placement applied.
    LoadMatrix(jaw);
    UpdateCentre(jaw);
    return true;
}

void StateMatch::LoadMatrix(int jaw) {
    std::string bytes;
    if (!files::ReadFile(files::FindPath(folder, MatrixName(jaw)), bytes) || bytes.size() != kMatrixBytes) return;
    float values[16];
    // The size check above guarantees exactly 16 four-byte floats, in the row-by-row order
    // SaveMatrices writes.
    std::memcpy(values, bytes.data(), sizeof values);
    // The bite scan is placed by a turn and a shift within a case, as every
    // other placement: a sheared, scaled or far-off matrix is damage.
    if (!checked::Rigid(values)) return;
    double elements[16];
    for (int i = 0; i < 16; ++i) elements[i] = values[i];
    transforms[jaw]->SetMatrix(elements);
    actors[jaw]->SetUserTransform(transforms[jaw]);
}

// True means no write failed, not that files were written: a jaw that was never placed is skipped
// and its file left as it is.
bool StateMatch::SaveMatrices() {
    // Before any load there is no folder to write into.
    if (folder.empty()) return false;
    for (int jaw = 0; jaw < 2; ++jaw) {
        auto* placement = vtkTransform::SafeDownCast(actors[jaw]->GetUserTransform());
        if (!placement) continue;
        placement->Update();
        vtkMatrix4x4* m = placement->GetMatrix();
        float values[16];
        // Row-major order: i = 7 is row 1, column 3, the shift along Y.
        for (int i = 0; i < 16; ++i) values[i] = static_cast<float>(m->GetElement(i / 4, i % 4));
        const std::string bytes(reinterpret_cast<const char*>(values), sizeof values);
        // The lower jaw is not written when the upper one could not be.
        if (!files::ReplaceFile(files::FindPath(folder, MatrixName(jaw)), bytes)) return false;
    }
    return true;
}

// ---- moves ---------------------------------------------------------------------------

vtkTransform* StateMatch::Placement(int jaw) {
    // The first move starts from identity. From then on the jaw has a placement that SaveMatrices
    // will write.
    if (!actors[jaw]->GetUserTransform()) {
        transforms[jaw]->Identity();
        actors[jaw]->SetUserTransform(transforms[jaw]);
    }
    return transforms[jaw];
}

void StateMatch::UpdateCentre(int jaw) {
    const double* c = actors[jaw]->GetCenter();
    for (int k = 0; k < 3; ++k) centres[jaw][k] = c[k];
}

// Shifts the current jaw by mm along a frame axis. Normalising before scaling makes mm the true
// distance whatever the axis length.
void StateMatch::TranslateJaw(int axis, double mm) {
    const int jaw = currentJaw;
    ToothLocalFrame* frame = !plane ? nullptr : jaw == 0 ? plane->GetUpperFrame() : plane->GetLowerFrame();
    if (!frame || axis < 0 || axis > 2) return;
    Vector3d d = Axis(frame, axis);
    // For the lower jaw, 0.5 mm along an X axis of (1, 0, 0) becomes a shift of (-0.5, 0, 0); Z
    // keeps its direction.
    if (jaw == 1 && axis < 2) d = d.Scale(-1.0);
    d.Normalize();
    d = d.Scale(mm);
    Placement(jaw)->Translate(d.x, d.y, d.z);
    actors[jaw]->Modified();
    // The turning point has to travel with the jaw, or the next RotateJaw would swing it about its
    // old place.
    UpdateCentre(jaw);
}

void StateMatch::RotateJaw(int axis, double degrees) {
    const int jaw = currentJaw;
    ToothLocalFrame* frame = !plane ? nullptr : jaw == 0 ? plane->GetUpperFrame() : plane->GetLowerFrame();
    if (!frame || axis < 0 || axis > 2) return;
    Vector3d a = axis == 2       ? frame->GetZAxis()
                 : jaw == 0      ? (axis == 0 ? plane->GetUpperAxisX() : plane->GetUpperAxisY())
                                 : (axis == 0 ? plane->GetLowerAxisX() : plane->GetLowerAxisY());
    a.Normalize();
    const double* c = centres[jaw];
    vtkTransform* t = Placement(jaw);
    // Brings the centre to the origin, turns, and puts it back. With centre (10, 0, 0) and 90
    // degrees about Z, the point (12, 0, 0) goes to (2, 0, 0), then (0, 2, 0), then (10, 2, 0).
    t->Translate(-c[0], -c[1], -c[2]);
    t->RotateWXYZ(degrees, a.x, a.y, a.z);
    t->Translate(c[0], c[1], c[2]);
    // The stored centre is not recomputed: the turn leaves that point in place, and a fresh
    // bounding-box centre could differ, so repeated turns would drift.
    actors[jaw]->Modified();
}

// ---- match points --------------------------------------------------------------------

void StateMatch::LoadMatchPoints() { LoadMatchPoints(files::MappedDrivePath(kMatchPointFile)); }

void StateMatch::LoadMatchPoints(const std::string& path) {
    std::FILE* file = path.empty() ? nullptr : std::fopen(path.c_str(), "r");
    if (!file) return;
    // The digit before ".txt" names the jaw matched.
    const char jawDigit = path.size() >= 5 ? path[path.size() - 5] : '0';
    // Only '1' selects the lower jaw. Any other character selects the upper one, but the panel's
    // view changes just for '0' and '1'.
    currentJaw = std::atoi(std::string(1, jawDigit).c_str()) == 1 ? 1 : 0;
    if (panel && jawDigit == '0') {
        panel->ShowUpperJawOnly();
        if (ViewCamera* camera = panel->GetViewCamera()) camera->ShowLowerOcclusalView();
    } else if (panel && jawDigit == '1') {
        panel->ShowLowerJawOnly();
        if (ViewCamera* camera = panel->GetViewCamera()) camera->ShowUpperOcclusalView();
    }
    char token[256];
    int count = 0;
    bool ended = false;
    while (true) {
        if (std::fscanf(file, "%255s", token) != 1) {
            ended = true;
            break;
        }
        // The tooth list ends at the first token beginning with 0, so a number with a leading zero
        // would end it too.
        if (token[0] == '0') break;
        // The list holds 16 teeth; further numbers are passed over.
        if (count < kMaxMatchTeeth) matchTeeth[count++] = std::atoi(token);
    }
    // The array has one entry more than kMaxMatchTeeth, so the terminator fits after a full list.
    matchTeeth[count] = 0;
    for (int i = 0; i < count && !ended; ++i) {
        const int slot = matchTeeth[i];
        for (int p = 0; p < 8 && !ended; ++p)
            for (int k = 0; k < 3; ++k) {
                // A file that ends early stops all reading; coordinates already stored stay, and
                // the rest keep their former values.
                if (std::fscanf(file, "%255s", token) != 1) {
                    ended = true;
                    break;
                }
                // An out-of-range tooth number still uses up its 24 coordinates, which keeps the
                // following teeth aligned.
                if (slot >= 1 && slot < kSlots) matchPoints[slot][p][k] = static_cast<float>(AtofC(token));
            }
    }
    std::fclose(file);
}
