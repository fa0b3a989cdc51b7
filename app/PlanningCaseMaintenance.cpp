// Maintenance edits of the open case's data: what the tooth-data settings
// window runs, here without any window so that the same edit writes the same
// bytes whether a button or a test asks for it.
#include "app/PlanningCase.h"

#include "app/IGumLineInfo.h"
#include "app/IPanelCaseParts.h"
#include "model/AndrewsPlane.h"
#include "model/ClinicalCrownMajorAxis.h"
#include "model/DentalArchAssembly.h"
#include "model/OcclusalPlane.h"
#include "model/ToothActor.h"
#include "model/ToothDataFile.h"
#include "model/ToothPinSet.h"
#include "model/ToothPointMarkers.h"
#include "model/ToothRoot.h"
#include "platform/fs.h"

#include <cstdio>

// The tooth data goes first, and its failure stops the gum lines and roots from being written. The
// result speaks for the tooth data alone. With no tooth data or no arch it returns false and
// leaves error unset, so a caller can't count on a text.
bool PlanningCase::WriteToothDataTo(const std::string& folder, bool keepPins, std::string* error) {
    DentalArchAssembly* arch = Arch();
    if (!toothData || !arch) return false;
    if (!toothData->Write(folder, keepPins ? ToothDataFile::Pins::Keep : ToothDataFile::Pins::Omit, arch)) {
        if (error) *error = toothData->GetLastError();
        return false;
    }
    IGumLineInfo* lines = GetGumLineInfo();
    if (lines && lines->IsLoaded()) lines->SaveFile(files::JoinPath(folder, "\\"), arch);
    arch->SaveRootFile(0);
    return true;
}

// Works in two passes: every tooth present must have a gum line before anything is rebuilt or
// saved, so one faulty tooth leaves the file as it was. Numbers are appended to faultyTeeth
// without clearing it first. If false comes back with nothing added, the arch was missing or the
// rebuild itself failed.
bool PlanningCase::RebuildGumLines(std::vector<int>* faultyTeeth, std::string* error) {
    DentalArchAssembly* arch = Arch();
    if (!arch) return false;
    bool allFound = true;
    for (int n = 1; n <= 34; ++n) {
        ToothActor* tooth = arch->GetTooth(n);
        // An empty slot counts as fine. The loop goes on after a fault so that the caller gets the
        // whole list at once.
        if (!tooth || tooth->FindGumLine(GetPointMarkers())) continue;
        allFound = false;
        if (faultyTeeth) faultyTeeth->push_back(n);
    }
    if (!allFound) return false;
    IGumLineInfo* lines = GetGumLineInfo();
    // A case without gum line info has nothing to rebuild and reports success.
    return !lines || lines->RebuildAndSave(caseFolder, arch, error);
}

// Refuses to start until the gum lines are loaded, since each root is shaped from them.
bool PlanningCase::BuildRootsFromGumLines() {
    IGumLineInfo* lines = GetGumLineInfo();
    DentalArchAssembly* arch = Arch();
    if (!arch || !lines || !lines->IsLoaded() || !arch->GetRootAssembly()) return false;
    for (int n = 1; n <= 34; ++n) {
        ToothActor* tooth = arch->GetTooth(n);
        ToothRoot* root = tooth ? arch->GetRootAssembly()->GetRoot(n) : nullptr;
        if (!root) continue;
        // The root gets its tooth and the gum lines before the build that draws on them.
        root->SetTooth(tooth);
        root->SetGumLineInfo(lines);
        root->BuildFromGumLine();
    }
    // Saved once after the loop, so the file holds the roots of all slots together.
    arch->SaveRootFile(0);
    return true;
}

// False also when no arch is open, so a caller that goes on to use the arch must test it
// separately, as FinishOcclusalPlane does.
bool PlanningCase::ShowsBothJaws() const {
    DentalArchAssembly* arch = Arch();
    return arch && !arch->IsUpperJawHidden() && !arch->IsLowerJawHidden();
}

// Returns false while a picking is already under way; FinishOcclusalPlane ends it and allows the
// next.
bool PlanningCase::StartOcclusalPlane() {
    if (!occlusalPlane || occlusalPlane->IsPicking()) return false;
    occlusalPlane->SetPicking(true);
    return true;
}

// Needs at least one jaw hidden, because the hidden jaw tells which one was picked on. If it
// refuses, picking stays on and the user can hide a jaw and try again.
bool PlanningCase::FinishOcclusalPlane() {
    DentalArchAssembly* arch = Arch();
    if (!arch || ShowsBothJaws() || !occlusalPlane) return false;
    const bool upperHidden = arch->IsUpperJawHidden(), lowerHidden = arch->IsLowerJawHidden();
    OcclusalPlane* plane = occlusalPlane.get();
    // Points belong to the jaw still in view: with the upper jaw (0) hidden they are stored for
    // the lower (1), and the other way round.
    if (upperHidden) plane->SavePickedPoints(1);
    if (lowerHidden) plane->SavePickedPoints(0);
    plane->BuildPlane(0, true);
    // The file name is simply appended, so caseFolder has to end with a separator.
    plane->UpdatePlaneActors(0, caseFolder + "UpOcclusal.os");
    plane->BuildPlane(1, true);
    plane->UpdatePlaneActors(1, caseFolder + "DownOcclusal.os");
    // With both jaws hidden this settles on the lower one.
    const int shown = upperHidden ? 1 : 0;
    if (ToothPointMarkers* points = plane->GetPointMarkers()) points->ClearJaw(shown);
    plane->SetVisible(true, shown);
    plane->SetPicking(false);
    return true;
}

// For each jaw the plane takes the crown axes first, is built from them, and then has its actors
// updated; another order would show the previous plane.
bool PlanningCase::BuildAndrewsPlanes() {
    ClinicalCrownMajorAxis* axes = CrownAxes();
    if (!andrewsPlane || !axes) return false;
    for (int jaw = 0; jaw < 2; ++jaw) {
        andrewsPlane->UpdateFromCrownAxes(axes, jaw);
        andrewsPlane->BuildPlane(jaw, false);
        andrewsPlane->UpdatePlaneActors(jaw, "");
        andrewsPlane->SetForceUpdate(true);
        andrewsPlane->SetVisible(true, jaw);
    }
    return true;
}

// Projects each tooth's plane point along the view and places an item where it meets the tooth.
// Missing teeth and missed projections are passed over, so true does not promise that anything was
// placed.
bool PlanningCase::BracketFrontTeeth(const ViewProjection& projectAlongView) {
    DentalArchAssembly* arch = Arch();
    IToothButtonCollection* items = GetToothItemCollection();
    ClinicalCrownMajorAxis* axes = CrownAxes();
    if (!arch || !items || !axes || !projectAlongView) return false;
    auto place = [&](int from, int to) {
        for (int slot = from; slot <= to; ++slot) {
            ToothActor* tooth = arch->GetTooth(slot);
            if (!tooth) continue;
            const Vector3d p = axes->GetPlanePoint(slot);
            const double point[3] = {p.x, p.y, p.z};
            double projected[3];
            const int cell = projectAlongView(point, projected, tooth);
            // A negative cell means the projection met no surface, and projected then holds no
            // usable point.
            if (cell < 0) continue;
            // Placed with its selection released.
            items->PlaceTypedItem(projected, cell, tooth, slot < 17 ? slot - 4 : slot - 10);
        }
    };
    place(4, 13);
    place(25, 29);
    place(20, 24);
    return true;
}

// Step counts from 0 and the name from 1: step 0 of case "A" gives "SP_AU_01.txt" for the upper
// jaw and "SP_AL_01.txt" for the lower. The folder must end with a separator.
std::string PlanningCase::DrillTableName(const std::string& folder, const std::string& caseName, int step,
                                         bool upper) {
    char number[16];
    std::snprintf(number, sizeof number, "%02d", step + 1);
    return folder + "SP_" + caseName + (upper ? "U_" : "L_") + number + ".txt";
}

bool PlanningCase::ExportDrillTables(const std::string& folder, const std::string& caseName, int step,
                                     bool attachedOnly) {
    ToothPinSet* pins = toothData ? toothData->GetPinSet() : nullptr;
    if (!pins) return false;
    // Both results are stored before they are combined, so the lower table is still written when
    // the upper one fails.
    const bool upper = pins->ExportDrillTable(DrillTableName(folder, caseName, step, true), Arch(), 0, attachedOnly);
    const bool lower = pins->ExportDrillTable(DrillTableName(folder, caseName, step, false), Arch(), 1, attachedOnly);
    return upper && lower;
}

// True tells that there was a pin set to import into, not that either file was read.
bool PlanningCase::ImportPinFiles(const std::string& folder) {
    ToothPinSet* pins = toothData ? toothData->GetPinSet() : nullptr;
    if (!pins) return false;
    pins->ImportPinFile(files::JoinPath(folder, "\\up.txt"), 0.85f, Arch());
    pins->ImportPinFile(files::JoinPath(folder, "\\down.txt"), 0.85f, Arch());
    // Run once after both files, so the pins of both jaws are refreshed together.
    pins->UpdateAllPins(Arch());
    return true;
}

bool PlanningCase::ExportHoleFiles(const std::string& folder) {
    ToothPinSet* pins = toothData ? toothData->GetPinSet() : nullptr;
    if (!pins) return false;
    // As with the drill tables, a failure for the upper jaw does not skip the lower.
    const bool upper = pins->ExportHoleFile(files::JoinPath(folder, "\\up.txt"), Arch(), 0);
    const bool lower = pins->ExportHoleFile(files::JoinPath(folder, "\\down.txt"), Arch(), 1);
    return upper && lower;
}

// Replaces both pins of one tooth, six values each, and updates the tooth after the second is set,
// so it is not refreshed with one new and one old pin.
bool PlanningCase::SetToothPins(int slot, const float first[6], const float second[6]) {
    ToothPinSet* pins = toothData ? toothData->GetPinSet() : nullptr;
    ToothActor* tooth = Arch() ? Arch()->GetTooth(slot) : nullptr;
    if (!pins || !tooth) return false;
    pins->SetPin(slot, 0, first);
    pins->SetPin(slot, 1, second);
    pins->UpdateToothPins(tooth);
    return true;
}
