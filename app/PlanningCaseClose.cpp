// Closing a case: the files the case read are written back, then its parts
// are released, in their order, with the view's steps at their places.
#include "app/PlanningCase.h"

#include "app/ICaseViewSteps.h"
#include "app/IGingivaSurface.h"
#include "app/IGumLineInfo.h"
#include "app/IPanelCaseParts.h"
#include "core/VexalinRegEditInfo.h"
#include "model/AndrewsPlane.h"
#include "model/ArchFormChartLibrary.h"
#include "model/ClinicalCrownMajorAxis.h"
#include "model/DentalArchAssembly.h"
#include "model/OcclusalPlane.h"
#include "model/PlantingTeethCollection.h"
#include "model/ToothDataFile.h"
#include "model/ToothPointMarkers.h"
#include "platform/fs.h"

#include <memory>

// The selection and the state match go first even when no arch is loaded; the rest needs an arch.
// ReleaseArch clears dentalArch, so a second call ends at that test and writes nothing again. Each
// save runs before the release that would drop its data or its write flag.
void PlanningCase::Close() {
    // With no view attached the calls go to this base object, so the case's own steps run in the
    // same order with or without a window.
    static ICaseViewSteps none;
    ICaseViewSteps& v = viewSteps ? *viewSteps : none;
    v.ClearSelection();
    ReleaseStateMatch();
    if (!dentalArch) return;
    // Emptied here so that the message at the end names the failures of this close alone.
    failedWrites.clear();
    SavePlantedTeeth();
    v.ReleaseAssembliesAndAxes();
    ReleaseCrownAxesAndPlanes();
    v.HideJawBones();
    SaveDoctorCharts();
    v.DetachBookmarkBar();
    ReleaseBookmarks();
    v.ResetPlanDisplay();
    SaveAndReleaseCollections();
    v.ResetArchFormAndTypeLibraries();
    v.ClearHighlights();
    SavePointMarkers();
    v.DetachArchFromScene();
    v.ResetModes();
    v.HideMoveTools();
    v.DropArchClones();
    v.DetachGum();
    ReleaseGum();
    ReleaseArch();
    teethMovedSinceSave = false;
    RememberCaseFolder();
    v.RedrawAfterRelease();
    v.DetachOcclusalPlane();
    ReleaseOcclusalPlane();
    // Must come before ReleaseCrowding, which drops both the object and the flag that this save
    // tests.
    SaveCrowding();
    v.DetachCrowding();
    ReleaseCrowding();
    ReleaseBiteCheck();
    v.HideToolWindows();
    v.ResetReferenceStates();
    ReleaseBracketGroups();
    v.ReleaseScreenShot();
    if (ReportFailedWrites()) v.ShowCaseMessage(lastCaseMessage);
}

// Needs a loaded arch, which Close has checked, and must run before ReleaseArch because the
// collection is reached through it.
void PlanningCase::SavePlantedTeeth() {
    PlantingTeethCollection* planted = dentalArch->GetPlantingTeeth();
    std::string reason;
    if (!planted->SaveFile(&reason)) NoteWriteFailure(planted->GetFilePath(), reason);
}

void PlanningCase::ReleaseCrownAxesAndPlanes() {
    crownAxes = nullptr;
    andrewsPlane.reset();
}

void PlanningCase::SaveDoctorCharts() {
    if (chartLibrary) chartLibrary->SaveDoctorCharts();
}

void PlanningCase::ReleaseBookmarks() { bookmarks.reset(); }

// One file name serves three collections, so the data version and the kind of attachmentsA pick
// the writer. Version 3.0 or lower writes attachments; version 3.5 with attachmentsA of kind 1
// writes brackets; a newer case with no attachmentsA, or one of another kind, has no writer and
// leaves the file alone.
void PlanningCase::SaveAndReleaseCollections() {
    const std::string path = WorkingFile("toothbutton.tb");
    IToothButtonCollection* writer = nullptr;
    if (dataVersion <= 3.0f) {
        writer = attachments.get();
    } else if (attachmentsA && attachmentsA->GetKind() == 0) {
        writer = attachmentsA.get();
    } else if (attachmentsA && attachmentsA->GetKind() == 1) {
        writer = brackets.get();
    }
    std::string reason;
    // The flag is tested before SaveFile, so a file not marked writable is not touched. A failure
    // is noted but does not stop the release below.
    if (writer && collectionFileWritable && !writer->SaveFile(path, &reason)) NoteWriteFailure(path, reason);
    for (auto* collection : {&attachments, &attachmentsA, &brackets}) {
        if (*collection) (*collection)->DeleteAll();
        collection->reset();
    }
    // Lowered with the collections, so WriteAttachmentFile does nothing until the flag is raised
    // again.
    collectionFileWritable = false;
}

// True means nothing failed, which includes having nothing to write; path is then left as the
// caller set it.
bool PlanningCase::WriteAttachmentFile(std::string* path, std::string* reason) {
    if (dataVersion > 3.0f || !attachments || !collectionFileWritable) return true;
    *path = WorkingFile("toothbutton.tb");
    return attachments->SaveFile(*path, reason);
}

// The marker object outlives the close: it is emptied and loses its arch pointer here, before
// ReleaseArch drops the arch.
void PlanningCase::SavePointMarkers() {
    const std::string path = WorkingFile("DentalArch.dat");
    std::string reason;
    if (pointMarkerFileWritable && !files::ReplaceFile(path, pointMarkers->WriteBytes(), &reason))
        NoteWriteFailure(path, reason);
    pointMarkers->ClearAll();
    pointMarkers->SetDentalArch(nullptr);
    pointMarkerFileWritable = false;
}

void PlanningCase::ReleaseGum() {
    gumLines.reset();
    gumSurface.reset();
}

void PlanningCase::ReleaseArch() {
    // The model goes before the tooth data whose meshes it uses.
    dentalArch = nullptr;
    toothData.reset();
}

void PlanningCase::RememberCaseFolder() { VexalinRegEditInfo::SetLastOpenDataPath(caseFolder); }

void PlanningCase::ReleaseOcclusalPlane() { occlusalPlane.reset(); }

// Saves without releasing, because the view has to detach the crowding between the two steps.
void PlanningCase::SaveCrowding() {
    if (!crowding) return;
    const std::string path = WorkingFile("Crowd.dat");
    std::string reason;
    if (crowdFileWritable && !crowding->SaveFile(path, &reason)) NoteWriteFailure(path, reason);
}

void PlanningCase::ReleaseCrowding() {
    crowding.reset();
    crowdFileWritable = false;
}

void PlanningCase::ReleaseBiteCheck() {
    if (!biteCheck) return;
    biteCheck->SwitchOff();
    biteCheck->SetVisible(false);
    biteCheck.reset();
}

void PlanningCase::ReleaseBracketGroups() { bracketGroups.reset(); }

// Keeps one readable entry per failure without naming the file twice. Path "Crowd.dat" with reason
// "disk full" gives "Crowd.dat: disk full"; a reason that already contains the path is kept as it
// is.
void PlanningCase::NoteWriteFailure(const std::string& path, const std::string& reason) {
    // The writers' reasons mostly name the file already.
    if (reason.empty()) failedWrites.push_back(path);
    else if (reason.find(path) != std::string::npos) failedWrites.push_back(reason);
    else failedWrites.push_back(path + ": " + reason);
}

// Returns true when there is a message to show. Taking the failures empties the list, so a second
// call returns false and leaves lastCaseMessage unchanged.
bool PlanningCase::ReportFailedWrites() {
    if (failedWrites.empty()) return false;
    std::string text = "These files of the case could not be saved:";
    for (const std::string& path : failedWrites) text += "\n" + path;
    lastCaseMessage = text;
    failedWrites.clear();
    return true;
}
