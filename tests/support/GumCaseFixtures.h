// A case with gum lines found on its crowns (as `casetool gen-gumlines` finds
// them), gum pieces written beside it and a gum surface of either kind wired
// and built as the panel does at case open: the synthetic sample, or the real
// dentition kept with the tests (28 scanned crowns of one person).
#pragma once

#include "support/ClosedCrownCase.h"
#include "support/RealCase.h"
#include "support/TempEnv.h"

#include "core/VectorTypes.h"
#include "gum/GumLineInfo.h"
#include "gum/GumParts.h"
#include "gum/GumSurfaceBase.h"
#include "model/DentalArchAssembly.h"
#include "model/OcclusalPlane.h"
#include "model/ToothActor.h"
#include "model/ToothDataFile.h"
#include "model/ToothPointMarkers.h"
#include "tools/casetool/ArchBuilder.h"
#include "tools/casetool/GumPieces.h"
#include "tools/casetool/SampleCase.h"

#include <vtkPolyData.h>
#include <vtkSmartPointer.h>

#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace gumfixtures {

// The sample, the sample with a few crowns closed (kClosedCrowns), the real
// dentition.
enum class GumCase { Sample, SampleWithClosedCrowns, Real };
inline const std::vector<int> kClosedCrowns = {3, 9, 14, 19, 26};

using testsupport::RealCaseFile;

// Reads a case: the sample is made in memory, the real case copied into the
// folder and read from there.
inline std::unique_ptr<ToothDataFile> ReadCase(GumCase which, const std::string& folder, std::string* error) {
    if (which == GumCase::Sample) return casetool::BuildSampleCase(casetool::SampleOptions(), error);
    const std::string path = folder + "/toothdata.dat";
    if (which == GumCase::SampleWithClosedCrowns) {
        if (!testsupport::WriteCaseWithClosedCrowns(folder, kClosedCrowns, error)) return nullptr;
    } else {
        std::error_code ec;
        std::filesystem::copy_file(RealCaseFile(), path, std::filesystem::copy_options::overwrite_existing, ec);
        if (ec) {
            if (error) *error = "cannot copy " + RealCaseFile() + ": " + ec.message();
            return nullptr;
        }
    }
    auto file = std::make_unique<ToothDataFile>();
    if (!file->Read(path)) {
        if (error) *error = file->GetLastError();
        return nullptr;
    }
    return file;
}

// Remakes the crowns of a case read into memory before its model is built
// (see testsupport::MakeDentitionVariant); false with *error when it fails.
using RemakeCrowns = std::function<bool(ToothDataFile&, std::string*)>;

struct GumCaseOfKind {
    testsupport::TempFolder folder;
    std::unique_ptr<ToothDataFile> file;
    vtkSmartPointer<DentalArchAssembly> model;
    OcclusalPlane plane;
    vtkSmartPointer<GumLineInfo> lines;
    vtkSmartPointer<ToothPointMarkers> markers;
    std::unique_ptr<IGingivaSurface> surface;
    gum::GumSurfaceBase* gum = nullptr;  // null when the case could not be made
    // Each tooth's gum line as found, in its crown's mesh coordinates.
    std::vector<Vector3d> gumLines[40];
    std::vector<int> withoutGumLine;
    std::string error;

    GumCaseOfKind(GumCase which, int kind, const RemakeCrowns& remake = {}) {
        file = ReadCase(which, folder.path(), &error);
        if (!file) return;
        if (remake && !remake(*file, &error)) return;
        model = casetool::BuildArchModel(*file);
        model->ResetPoseAndMoveFrames();
        model->ComputeToothWidths();
        plane.SetDentalArch(model);
        plane.RefreshPoints(0, true);
        plane.RefreshPoints(1, true);
        for (int slot = 0; slot < DentalArchAssembly::kSlotCount && slot < 40; ++slot) {
            ToothActor* tooth = model->GetTooth(slot);
            if (!tooth) continue;
            if (!tooth->FindGumLine()) {
                withoutGumLine.push_back(slot);
                continue;
            }
            vtkPolyData* mesh = tooth->GetMesh();
            for (int i = 0; i < tooth->GetGumLineCount(); ++i) {
                double p[3];
                mesh->GetPoint(tooth->GetGumLineIds()[i], p);
                gumLines[slot].emplace_back(p[0], p[1], p[2]);
            }
        }
        {
            vtkSmartPointer<GumLineInfo> made = GumLineInfo::New(0.4f);
            made->SetDentalArch(model);
            if (!made->RebuildAndSave(folder.path(), model, &error)) return;
        }
        lines = GumLineInfo::New(0.4f);
        lines->SetDentalArch(model);
        lines->LoadFile(folder.path());
        lines->SetPointsPerSide(3);
        markers.TakeReference(ToothPointMarkers::New());
        markers->SetDentalArch(model);
        if (!casetool::WriteGumPieces(model, folder.path(), &error)) return;
        surface = gum::CreateGingivaSurfaceOfKind(kind);
        surface->SetDebugFile(folder.path() + "\\GumDebug.txt");
        surface->SetEnabled(true);
        surface->SetDentalArch(model);
        surface->SetOcclusalPlane(&plane);
        surface->SetGumLineInfo(lines);
        surface->SetPointMarkers(markers);
        surface->CutAllTeeth(folder.path());
        surface->Rebuild();
        gum = dynamic_cast<gum::GumSurfaceBase*>(surface.get());
    }
    ~GumCaseOfKind() {
        surface.reset();
        lines = nullptr;
        markers = nullptr;
        model = nullptr;  // the model goes before the file whose meshes it uses
        file.reset();
    }
    GumCaseOfKind(const GumCaseOfKind&) = delete;
    GumCaseOfKind& operator=(const GumCaseOfKind&) = delete;

    DentalArchAssembly* arch() const { return model; }
    ToothActor* tooth(int slot) const { return model->GetTooth(slot); }
};

}  // namespace gumfixtures
