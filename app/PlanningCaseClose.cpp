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

void PlanningCase::Close() {
    static ICaseViewSteps none;
    ICaseViewSteps& v = viewSteps ? *viewSteps : none;
    v.ClearSelection();
    ReleaseStateMatch();
    if (!dentalArch) return;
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

void PlanningCase::SavePlantedTeeth() {
    PlantingTeethCollection* planted = dentalArch->GetPlantingTeeth();
    if (!planted->SaveFile()) NoteWriteFailure(planted->GetFilePath());
}

void PlanningCase::ReleaseCrownAxesAndPlanes() {
    crownAxes = nullptr;
    andrewsPlane.reset();
}

void PlanningCase::SaveDoctorCharts() {
    if (chartLibrary) chartLibrary->SaveDoctorCharts();
}

void PlanningCase::ReleaseBookmarks() { bookmarks.reset(); }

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
    if (writer && collectionFileWritable && !writer->SaveFile(path)) NoteWriteFailure(path);
    for (auto* collection : {&attachments, &attachmentsA, &brackets}) {
        if (*collection) (*collection)->DeleteAll();
        collection->reset();
    }
    collectionFileWritable = false;
}

bool PlanningCase::WriteAttachmentFile(std::string* path) {
    if (dataVersion > 3.0f || !attachments || !collectionFileWritable) return true;
    *path = WorkingFile("toothbutton.tb");
    return attachments->SaveFile(*path);
}

void PlanningCase::SavePointMarkers() {
    const std::string path = WorkingFile("DentalArch.dat");
    if (pointMarkerFileWritable) {
        if (!files::ReplaceFile(path, pointMarkers->WriteBytes()))
            NoteWriteFailure(path);
    }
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

void PlanningCase::SaveCrowding() {
    if (!crowding) return;
    const std::string path = WorkingFile("Crowd.dat");
    if (crowdFileWritable && !crowding->SaveFile(path)) NoteWriteFailure(path);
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

bool PlanningCase::ReportFailedWrites() {
    if (failedWrites.empty()) return false;
    std::string text = "These files of the case could not be saved:";
    for (const std::string& path : failedWrites) text += "\n" + path;
    lastCaseMessage = text;
    failedWrites.clear();
    return true;
}
