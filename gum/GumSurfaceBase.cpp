/*
 * Keeps one shown mesh, mapper and actor for each jaw and fills them with meshes built on a
 * worker. StartMeshBuild hands a build to meshWorker_, whose callback ShowBuiltMesh puts the
 * result into the jaw's poly data. GetJawPolyData, GetStation and GetBuildCount finish a pending
 * build first, so they answer for the gum as last built. Crown undersides are cached here by slot
 * as well. On destruction the worker is dropped before mappers and actors are let go.
 */
#include "gum/GumSurfaceBase.h"

#include "app/IGumLineInfo.h"
#include "gum/GumMapper.h"
#include "gum/GumLineFit.h"
#include "gum/GumSurfaceCommon.h"

#include "core/ToothLocalFrame.h"
#include "model/ToothActor.h"

#include <vtkActor.h>
#include <vtkPolyData.h>
#include <vtkPolyDataMapper.h>
#include <vtkRenderer.h>

#include <vector>

namespace gum {

// The callback calls ShowBuiltMesh virtually, so a derived surface's override gets the finished
// mesh. It captures this, and the mappers keep the address of meshWorker_.
GumSurfaceBase::GumSurfaceBase() : meshWorker_([this](int jaw, vtkPolyData* mesh) { ShowBuiltMesh(jaw, mesh); }) {
    for (int jaw = 0; jaw < 2; ++jaw) {
        gumMappers_[jaw] = vtkSmartPointer<GumMapper>::New();
        gumMappers_[jaw]->SetMeshWorker(&meshWorker_, jaw);
        MakeGumMesh(gumPolyData_[jaw], gumMappers_[jaw], gumActors_[jaw]);
        for (auto& station : stations_[jaw]) station = std::make_unique<GumStation>();
    }
    for (auto* points : {&gumPoints_, &markerGumPoints_})
        for (auto& side : *points)
            for (auto& slot : side)
                for (TaggedPoint3f& p : slot) p.SetEmpty();
}

GumSurfaceBase::~GumSurfaceBase() {
    meshWorker_.Drop();
    for (int jaw = 0; jaw < 2; ++jaw) {
        // The renderer may keep the actor a while longer.
        gumMappers_[jaw]->SetMeshWorker(nullptr, jaw);
        gumMappers_[jaw]->SetInputData(nullptr);
        if (renderer_) renderer_->RemoveActor(gumActors_[jaw]);
    }
}

vtkPolyData* GumSurfaceBase::GetJawPolyData(int jaw) const {
    FinishMeshBuild();
    return gumPolyData_[jaw == 0 ? 0 : 1];
}

GumStation* GumSurfaceBase::GetStation(int jaw, int index) const {
    FinishMeshBuild();
    return stations_[jaw][index].get();
}

int GumSurfaceBase::GetBuildCount(int jaw) const {
    FinishMeshBuild();
    return buildCounts_[jaw];
}

void GumSurfaceBase::StartMeshBuild(int jaw, GumMeshWorker::Build build) { meshWorker_.Start(jaw, std::move(build)); }

// Fills the jaw's existing poly data object, so pointers handed out by GetJawPolyData stay valid
// from one build to the next. The count rises here and not in StartMeshBuild, so it tells of
// meshes shown, not builds begun.
void GumSurfaceBase::ShowBuiltMesh(int jaw, vtkPolyData* mesh) {
    // Every build makes a new mesh that nothing else holds: its arrays are
    // taken as they are instead of copied during the draw.
    gumPolyData_[jaw]->ShallowCopy(mesh);
    ++buildCounts_[jaw];
}

vtkActor* GumSurfaceBase::GetJawActor(int jaw) const { return gumActors_[jaw == 0 ? 0 : 1]; }

void GumSurfaceBase::SetRenderer(vtkRenderer* renderer) {
    renderer_ = renderer;
    if (!renderer_) return;
    // The teeth are drawn while a moved jaw's gum is still being built.
    GumCuller::InstallIn(renderer_);
    renderer_->AddActor(gumActors_[0]);
    renderer_->AddActor(gumActors_[1]);
}

void GumSurfaceBase::SetJawVisible(int jaw, bool visible) { gumActors_[jaw == 0 ? 0 : 1]->SetVisibility(visible); }

void GumSurfaceBase::ShowToothGumPoints(ToothActor* tooth) {
    ShowGumPointMarkers(pointMarkers_, gumLineInfo_, tooth, markerGumPoints_);
}

// With classes set at slots 3, 5 and 8 only, slot 5 gets previous 3 and next 8. Slots without a
// class are stepped over and their own links left untouched. Links also cross from slot 16 to the
// lower jaw, so a caller that stays within one jaw must check for that.
void GumSurfaceBase::LinkClassifiedSlots(SlotLink (&links)[kSlots]) {
    int last = -1;
    for (int s = 0; s < kSlots; ++s) {
        if (links[s].gapClass >= 0) {
            links[s].previous = last;
            last = s;
        }
    }
    int next = -1;
    for (int s = kSlots - 1; s >= 1; --s) {
        if (links[s].gapClass >= 0) {
            links[s].next = next;
            next = s;
        }
    }
}

GumStation* GumSurfaceBase::GetStationOfSlot(int slot) const { return StationOfSlot(stations_, slot); }

bool GumSurfaceBase::LinesLoaded() const { return gumLineInfo_ && gumLineInfo_->IsLoaded(); }

namespace {
// How far up a crown's foot, above its gum line, the gum may meet the crown:
// the gum keeps beneath only what lies above.
constexpr double kGumOnCrownMm = 0.2;
}  // namespace

// Null for a slot out of range, a slot without tooth or mesh, and an empty underside. The result
// stays owned by undersides_ and dies when a later call finds another crown mesh on the tooth, so
// fetch it anew instead of storing it.
const CrownUnderside* GumSurfaceBase::UndersideOf(int slot) {
    ToothActor* tooth = slot >= 0 && slot < kSlots ? arch_.GetTooth(slot) : nullptr;
    vtkPolyData* crown = tooth ? tooth->GetMesh() : nullptr;
    if (!crown) return nullptr;
    std::unique_ptr<CrownUnderside>& underside = undersides_[slot];
    if (!underside || underside->GetCrown() != crown) {
        underside = std::make_unique<CrownUnderside>();
        ToothLocalFrame* frame = tooth->GetFrame(0);
        std::vector<Vector3d> line;
        // Without a gum line the list stays empty and the underside is built all the same.
        if (vtkPolyData* gumLine = gumLineInfo_ ? gumLineInfo_->GetToothGumLine(slot) : nullptr)
            for (vtkIdType i = 0; i < gumLine->GetNumberOfPoints(); ++i) {
                double p[3];
                gumLine->GetPoint(i, p);
                line.emplace_back(p[0], p[1], p[2]);
            }
        underside->Build(crown, frame->HomePoint, UnitVector(frame->GetXAxis()), UnitVector(frame->GetYAxis()),
                         UnitVector(frame->GetZAxis()), line, kGumOnCrownMm);
    }
    return underside->IsEmpty() ? nullptr : underside.get();
}

}  // namespace gum
