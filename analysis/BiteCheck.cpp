/*
 * Shows a bite section: a plane in the case's 3D scene and both jaws' outlines on the overlay. The
 * constructor makes the actors once, SetCase moves them between renderers, and SetPosition places
 * the cut, from which CutJaw refills the two outline meshes. A case must be set before a position
 * can take effect, and jaw meshes must be taken before there is an outline to see. The cut, the
 * position and the cached jaw meshes are the state these steps share.
 */
#include "analysis/BiteCheck.h"

#include "app/ICaseView.h"
#include "app/PlanningCase.h"
#include "model/ArchFormChart.h"
#include "model/ArchFormChartLibrary.h"
#include "model/DentalArchAssembly.h"
#include "model/OcclusalPlane.h"
#include "platform/fs.h"
#include "scene/CylinderActor.h"
#include "scene/vtkMyOpenGLPolyDataMapper.h"

#include <vtkActor.h>
#include <vtkAssembly.h>
#include <vtkPolyData.h>
#include <vtkNew.h>
#include <vtkPolyDataMapper.h>
#include <vtkProperty.h>
#include <vtkRenderer.h>
#include <vtkSTLReader.h>
#include <vtkTransform.h>

namespace {

// The square of the flat view on the overlay, and its middle.
constexpr float kFrameLeft = 380, kFrameRight = 620, kFrameTop = -180, kFrameBottom = -420;
// Must stay the centre of the frame square: (380 + 620) / 2 = 500 and (-180 - 420) / 2 = -300.
constexpr double kFrameMiddle[2] = {500, -300};
constexpr double kSectionScale = 10;

// The scale acts before the user transform, so the enlargement is about the section's own origin,
// which then lands in the middle of the frame. A section point (2, -1) becomes (20, -10) and is
// drawn at (520, -310). At this scale the square, 240 wide, spans 12 section units to either side
// of the cut's origin.
vtkSmartPointer<vtkActor> SectionActor(vtkPolyData* data, double r, double g, double b) {
    vtkNew<vtkPolyDataMapper> mapper;
    mapper->SetInputData(data);
    auto actor = vtkSmartPointer<vtkActor>::New();
    actor->SetMapper(mapper);
    actor->GetProperty()->SetColor(r, g, b);
    actor->GetProperty()->SetLighting(false);
    actor->GetProperty()->SetLineWidth(2);
    actor->SetScale(kSectionScale, kSectionScale, 1);
    vtkNew<vtkTransform> place;
    place->Translate(kFrameMiddle[0], kFrameMiddle[1], 0);
    actor->SetUserTransform(place);
    actor->PickableOff();
    return actor;
}

}  // namespace

BiteCheck::BiteCheck() {
    planeMesh = vtkSmartPointer<vtkPolyData>::New();
    planeActor = vtkSmartPointer<vtkActor>::New();
    planeActor->GetProperty()->SetColor(0.6, 0.76, 0.96);
    // Light blue from any side: the plane is often seen nearly edge-on.
    planeActor->GetProperty()->SetAmbient(0.6);
    planeActor->GetProperty()->SetDiffuse(0.5);
    planeActor->PickableOff();
    section[0] = vtkSmartPointer<vtkPolyData>::New();
    section[1] = vtkSmartPointer<vtkPolyData>::New();
    sectionActor[0] = SectionActor(section[0], 1, 0, 0);
    sectionActor[1] = SectionActor(section[1], 0, 0, 1);
    frame = vtkSmartPointer<vtkAssembly>::New();
    const Vector3f corners[4][2] = {
        {{kFrameLeft, kFrameTop, 0}, {kFrameRight, kFrameTop, 0}},
        {{kFrameLeft, kFrameBottom, 0}, {kFrameRight, kFrameBottom, 0}},
        {{kFrameLeft, kFrameBottom, 0}, {kFrameLeft, kFrameTop, 0}},
        {{kFrameRight, kFrameBottom, 0}, {kFrameRight, kFrameTop, 0}},
    };
    for (const auto& side : corners) {
        vtkSmartPointer<CylinderActor> bar;
        // New hands over a reference of its own; TakeReference adopts it without adding another,
        // so the bar is freed with the frame.
        bar.TakeReference(CylinderActor::New(side[0], side[1], 1.0f));
        bar->GetProperty()->SetColor(0, 0, 0);
        bar->GetProperty()->SetLighting(false);
        frame->AddPart(bar);
    }
    frame->PickableOff();
}

BiteCheck::~BiteCheck() { DetachFromRenderers(); }

// Clears both pointers after removing the actors, so a second call does nothing. The pointers do
// not keep the renderers alive: these must still exist when the case is changed or this object is
// destroyed.
void BiteCheck::DetachFromRenderers() {
    if (scene) scene->RemoveActor(planeActor);
    if (overlay) {
        overlay->RemoveActor(sectionActor[0]);
        overlay->RemoveActor(sectionActor[1]);
        overlay->RemoveActor(frame);
    }
    scene = overlay = nullptr;
}

void BiteCheck::SetCase(PlanningCase* openCase) {
    // Comes before the new case is stored, so the actors leave the former case's renderers and are
    // not shown in two cases. With a null case the check simply stays detached.
    DetachFromRenderers();
    planningCase = openCase;
    if (!openCase) return;
    scene = openCase->GetSceneRenderer();
    overlay = openCase->GetView() ? openCase->GetView()->GetCaseOverlayRenderer() : nullptr;
    if (scene) scene->AddActor(planeActor);
    if (overlay) {
        overlay->AddActor(sectionActor[0]);
        overlay->AddActor(sectionActor[1]);
        overlay->AddActor(frame);
    }
}

void BiteCheck::LoadPlaneMesh(const std::string& programFolder) {
    // Without the plane mesh the outlines still work; the check starts hidden all the same.
    const std::string path = files::JoinPath(programFolder, "res\\plane.stl");
    if (files::Exists(path)) {
        vtkNew<vtkSTLReader> reader;
        reader->SetFileName(path.c_str());
        reader->Update();
        planeMesh->DeepCopy(reader->GetOutput());
        // The program's own mapper: scalars a mesh file may carry never bring their own colours.
        vtkNew<vtkMyOpenGLPolyDataMapper> mapper;
        mapper->SetInputData(planeMesh);
        planeActor->SetMapper(mapper);
    }
    SetVisible(false);
}

// Only drops the cached meshes; JawMesh builds them again on demand. This is needed even for the
// same arch, since a cached mesh does not follow later changes to the teeth.
void BiteCheck::TakeJawMeshes(DentalArchAssembly* arch) {
    jawsOf = arch;
    jawMesh[0] = jawMesh[1] = nullptr;
}

// The arch is held weakly: once it is gone, a mesh not yet built stays null, and CutMesh turns
// that into an empty outline.
vtkPolyData* BiteCheck::JawMesh(int jaw) {
    if (!jawMesh[jaw] && jawsOf) jawMesh[jaw] = jawsOf->BuildJawMesh(jaw, nullptr);
    return jawMesh[jaw];
}

void BiteCheck::UpdateJawMeshes() {
    TakeJawMeshes(planningCase ? planningCase->GetDentalArch() : nullptr);
    // Cuts again at the stored position, so that the outlines come from the fresh meshes.
    SetPosition(float(position));
}

void BiteCheck::SetVisible(bool visible) {
    // The plane has a mapper only after its mesh file was found, so without the file it stays
    // hidden while the outlines and the frame still show.
    planeActor->SetVisibility(visible && planeActor->GetMapper() != nullptr);
    sectionActor[0]->SetVisibility(visible);
    sectionActor[1]->SetVisibility(visible);
    frame->SetVisibility(visible);
}

void BiteCheck::SetPosition(float v) {
    ArchFormChartLibrary* charts = planningCase ? planningCase->GetArchFormChartLibrary() : nullptr;
    ArchFormChart* chart = charts ? charts->GetLowerChart() : nullptr;
    OcclusalPlane* plane = planningCase ? planningCase->GetOcclusalPlane() : nullptr;
    if (!chart || !chart->GetCurve() || !plane) return;
    bitesection::Cut placed;
    // Placed into a local first, so a refused position leaves the former cut, position and
    // outlines together and unchanged.
    if (!bitesection::PlaceCut(*chart->GetCurve(), chart->GetUserTransform(), v, placed)) return;
    // The fraction is dropped here but not in the cut: 42.7 cuts at 42.7 and is remembered as 42,
    // which is where UpdateJawMeshes cuts next.
    position = static_cast<int>(v);
    cut = placed;
    planeActor->SetUserTransform(bitesection::PlaneMeshTransform(cut, plane->GetLowerAxisY(), plane->GetLowerNormal()));
    if (planningCase->GetView()) planningCase->GetView()->Redraw();
    CutJaw(0);
    CutJaw(1);
}

void BiteCheck::CutJaw(int jaw) {
    const int j = jaw == 0 ? 0 : 1;
    OcclusalPlane* plane = planningCase ? planningCase->GetOcclusalPlane() : nullptr;
    if (!plane) return;
    vtkSmartPointer<vtkPolyData> cutLines = bitesection::CutMesh(JawMesh(j), cut);
    // Copied into the existing mesh rather than replacing it, because the outline's mapper was
    // connected to that object in the constructor.
    section[j]->DeepCopy(bitesection::FlattenSection(cutLines, cut, plane->GetLowerNormal()));
    section[j]->Modified();
}
