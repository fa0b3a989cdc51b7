/*
 * Keeps each jaw's arch points, drawn line and arch length in step with one another. A picked
 * point or a reset changes the jaw's NurbsCurve, and UpdateArch then refreshes the line, measures
 * it and tells the window if one is set. ShowLines alone switches the lines on and off, and sets
 * picking along with them. The geometry, the width sums and the file layout are left to the
 * crowding functions.
 */
#include "analysis/Crowded.h"

#include "app/IPanelToolWindows.h"
#include "core/NurbsCurve.h"
#include "model/DentalArchAssembly.h"
#include "model/ToothActor.h"
#include "platform/fs.h"
#include "scene/DrawInFront.h"

#include <vtkActor.h>
#include <vtkPolyData.h>
#include <vtkNew.h>
#include <vtkPolyDataMapper.h>
#include <vtkProperty.h>
#include <vtkRenderer.h>

#include <vector>

namespace {

// Thick enough to read over the crowns in the occlusal view.
constexpr float kLineWidth = 8.0f;

}  // namespace

Crowded::Crowded() {
    for (int jaw = 0; jaw < 2; ++jaw) {
        lineData[jaw] = vtkSmartPointer<vtkPolyData>::New();
        vtkNew<vtkPolyDataMapper> mapper;
        mapper->SetInputData(lineData[jaw]);
        lineActor[jaw] = vtkSmartPointer<vtkActor>::New();
        lineActor[jaw]->SetMapper(mapper);
        lineActor[jaw]->GetProperty()->SetColor(1, 0, 0);
        lineActor[jaw]->GetProperty()->SetLineWidth(kLineWidth);
        lineActor[jaw]->GetProperty()->SetPointSize(kLineWidth);
        lineActor[jaw]->GetProperty()->SetLighting(false);
        lineActor[jaw]->SetVisibility(false);
        lineActor[jaw]->PickableOff();
        // The points lie on the occlusal plane, among the cusps: no crown hides the line.
        DrawInFront(lineActor[jaw]);
        points[jaw] = std::make_unique<NurbsCurve>();
    }
}

// The renderer is a plain pointer, so it must still exist here or have been cleared with
// SetRenderer(nullptr).
Crowded::~Crowded() {
    if (renderer)
        for (auto& actor : lineActor) renderer->RemoveActor(actor);
}

void Crowded::SetRenderer(vtkRenderer* r) {
    // The lines leave the former scene before the pointer is replaced, or they would stay in it; a
    // null renderer only detaches them.
    if (renderer)
        for (auto& actor : lineActor) renderer->RemoveActor(actor);
    renderer = r;
    if (renderer)
        for (auto& actor : lineActor) renderer->AddActor(actor);
}

void Crowded::ComputeBolton() {
    DentalArchAssembly* arch = dentalArch;
    sums = crowding::ComputeBolton([arch](int slot) -> std::optional<float> {
        // No arch, an empty slot and an extracted tooth all give no width, so the sums pass over
        // that slot.
        ToothActor* tooth = arch ? arch->GetTooth(slot) : nullptr;
        if (!tooth || tooth->IsExtracted()) return std::nullopt;
        return tooth->GetWidthX();
    });
}

void Crowded::SetVisible(bool show) {
    visible = show;
    // 2 matches neither jaw, so ShowLines hides both lines and turns picking off.
    ShowLines(show ? currentJaw : 2);
}

void Crowded::SelectJaw(int jaw) {
    currentJaw = jaw;
    if (visible) ShowLines(jaw);
}

void Crowded::ShowLines(int jaw) {
    lineActor[0]->SetVisibility(jaw == 0);
    lineActor[1]->SetVisibility(jaw == 1);
    pickEnabled = jaw == 0 || jaw == 1;
}

bool Crowded::IsLineVisible(int jaw) const { return lineActor[jaw == 0 ? 0 : 1]->GetVisibility() != 0; }

void Crowded::AddArchPoint(const float point[3]) {
    crowding::InsertArchPoint(GetArchPoints(currentJaw), point);
    UpdateArch(currentJaw);
}

void Crowded::UpdateArch(int jaw) {
    const int j = jaw == 0 ? 0 : 1;
    vtkSmartPointer<vtkPolyData> polygon = points[j]->GetControlPolygon();
    // The mapper was given this poly data object in the constructor, so its contents are replaced
    // and not the object; a new one would not be drawn.
    if (polygon)
        lineData[j]->DeepCopy(polygon);
    else
        lineData[j]->Initialize();
    lineData[j]->Modified();
    archLength[j] = crowding::ArchLength(*points[j]);
    if (dialog) dialog->SetArchLength(j, archLength[j]);
}

void Crowded::ResetCurrentArch() {
    // 2 means no jaw is chosen. GetArchPoints maps it to the lower jaw, whose points would be lost
    // without this return.
    if (currentJaw == 2) return;
    GetArchPoints(currentJaw).Reset();
    UpdateArch(currentJaw);
}

bool Crowded::SaveFile(const std::string& path, std::string* reason) {
    return files::ReplaceFile(path, crowding::WriteCrowdFile(*points[0], *points[1]), reason);
}

bool Crowded::LoadFile(const std::string& path) {
    std::string bytes;
    if (!files::ReadFile(path, bytes)) return false;
    // Both jaws are parsed into local lists first, so a failed read returns before either curve is
    // reset.
    std::vector<Vector3f> read[2];
    if (!crowding::ReadCrowdFile(bytes, read[0], read[1])) return false;
    for (int jaw = 0; jaw < 2; ++jaw) {
        points[jaw]->Reset();
        for (const Vector3f& p : read[jaw]) points[jaw]->AddControlPoint(p.x, p.y, p.z);
        // An empty jaw keeps the length it showed.
        if (!read[jaw].empty()) UpdateArch(jaw);
    }
    return true;
}
