#include "gum/GumSurfaceBase.h"

#include "app/IGumLineInfo.h"
#include "gum/GumSurfaceCommon.h"

#include <vtkActor.h>
#include <vtkPolyData.h>
#include <vtkPolyDataMapper.h>
#include <vtkRenderer.h>

namespace gum {

GumSurfaceBase::GumSurfaceBase() {
    for (int jaw = 0; jaw < 2; ++jaw) {
        MakeGumMesh(gumPolyData_[jaw], gumMappers_[jaw], gumActors_[jaw]);
        for (auto& station : stations_[jaw]) station = std::make_unique<GumStation>();
    }
    for (auto* points : {&gumPoints_, &markerGumPoints_})
        for (auto& side : *points)
            for (auto& slot : side)
                for (TaggedPoint3f& p : slot) p.SetEmpty();
}

GumSurfaceBase::~GumSurfaceBase() {
    for (int jaw = 0; jaw < 2; ++jaw) {
        gumMappers_[jaw]->SetInputData(nullptr);
        if (renderer_) renderer_->RemoveActor(gumActors_[jaw]);
    }
}

vtkPolyData* GumSurfaceBase::GetJawPolyData(int jaw) const { return gumPolyData_[jaw == 0 ? 0 : 1]; }

vtkActor* GumSurfaceBase::GetJawActor(int jaw) const { return gumActors_[jaw == 0 ? 0 : 1]; }

void GumSurfaceBase::SetRenderer(vtkRenderer* renderer) {
    renderer_ = renderer;
    if (!renderer_) return;
    renderer_->AddActor(gumActors_[0]);
    renderer_->AddActor(gumActors_[1]);
}

void GumSurfaceBase::SetJawVisible(int jaw, bool visible) { gumActors_[jaw == 0 ? 0 : 1]->SetVisibility(visible); }

void GumSurfaceBase::ShowToothGumPoints(ToothActor* tooth) {
    ShowGumPointMarkers(pointMarkers_, gumLineInfo_, tooth, markerGumPoints_);
}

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

}  // namespace gum
