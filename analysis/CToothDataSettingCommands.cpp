// The maintenance window's command table: one row per button that acts, in
// groups as the buttons stand on the window. Buttons no row lists do nothing.
#include "analysis/CToothDataSetting.h"

#include "analysis/CDlgAddStlAndPic.h"
#include "app/ICaseWindow.h"
#include "scene/SceneRenderer.h"
#include "scene/IToothMoveCommands.h"
#include "app/PlanningCase.h"
#include "app/IPanelCaseParts.h"
#include "app/IPanelOverlayTools.h"
#include "core/ToothLocalFrame.h"
#include "core/VexalinRegEditInfo.h"
#include "model/AndrewsPlane.h"
#include "model/ArchFormChartLibrary.h"
#include "model/ClinicalCrownMajorAxis.h"
#include "model/DentalArchAssembly.h"
#include "model/ToothActor.h"
#include "model/ToothDataFile.h"
#include "model/ToothPinSet.h"
#include "platform/fs.h"
#include "tools/tres/CResFilesPackage.h"

#include <QPushButton>

#include <algorithm>
#include <utility>

using namespace toothdatasetting;

// Fills the map that RunCommand and HasCommand look ids up in. The actions capture this and read
// panel only when pressed, so the table can be built before a case window is set, but it must not
// outlive the window. A new group of rows takes effect only once its method is named in this list.
void CToothDataSetting::BuildCommands() {
    // The loop variable is a copy because the elements of a braced list are const; moving each
    // action out of its row needs that copy. Assignment through the map means that an id listed in
    // two groups would keep the action of the later group, so an id should stand in one row only.
    for (auto rows : {MoveRows(), ReferencePointRows(), BufferAndFrameRows(), ToothDataRows(), PlanRows(), PinRows(),
                      PlaneAndAxisRows(), StateMatchRows(), ViewAndToolRows(), DiscRows()})
        for (CommandRow& row : rows) commands[row.id] = std::move(row.action);
}

// Wraps an action in a check made at every press, not once when the table is built. Inside a
// wrapped action, panel and the case's arch can therefore be used without a test at its start.
// Nothing else is promised: the selected tooth, timeline, pin set and tool windows may be missing,
// and the actions test for these themselves.
std::function<void()> CToothDataSetting::WithCase(std::function<void()> action) {
    // Without the panel and its case the button does nothing.
    return [this, action = std::move(action)] {
        // The order matters: panel is tested first, since GetCase is called through it.
        if (panel && panel->GetCase().Arch()) action();
    };
}

// Turns a pointer to one of the move interface's methods into a button action, so the twelve
// buttons share one body and differ only in the method they name.
std::vector<CToothDataSetting::CommandRow> CToothDataSetting::MoveRows() {
    // The target and steps come from the combo and sliders at the press.
    auto move = [this](void (IToothMoveCommands::*command)(int, int)) {
        // targetCode is read through this when the button is pressed; capturing its value here
        // would freeze the target chosen when the table was built. The parentheses around the
        // member pointer expression are needed because a call binds tighter than the .* operator.
        return WithCase([this, command] { (panel->MoveCommands().*command)(targetCode, 1); });
    };
    // All twelve methods have the same signature, so the compiler accepts an id paired with the
    // wrong method. Check sign and axis by eye when changing a row; the translations list minus
    // first, the rotations plus first.
    return {
        {kTranslateMinusX, move(&IToothMoveCommands::TranslateMinusX)},
        {kTranslatePlusX, move(&IToothMoveCommands::TranslatePlusX)},
        {kTranslateMinusY, move(&IToothMoveCommands::TranslateMinusY)},
        {kTranslatePlusY, move(&IToothMoveCommands::TranslatePlusY)},
        {kTranslateMinusZ, move(&IToothMoveCommands::TranslateMinusZ)},
        {kTranslatePlusZ, move(&IToothMoveCommands::TranslatePlusZ)},
        {kRotatePlusX, move(&IToothMoveCommands::RotatePlusX)},
        {kRotateMinusX, move(&IToothMoveCommands::RotateMinusX)},
        {kRotatePlusY, move(&IToothMoveCommands::RotatePlusY)},
        {kRotateMinusY, move(&IToothMoveCommands::RotateMinusY)},
        {kRotatePlusZ, move(&IToothMoveCommands::RotatePlusZ)},
        {kRotateMinusZ, move(&IToothMoveCommands::RotateMinusZ)},
    };
}

std::vector<CToothDataSetting::CommandRow> CToothDataSetting::ReferencePointRows() {
    // Looks up the button collection and the selected tooth at the press and runs the action only
    // when both exist. The action gets the collection by reference and a tooth that is not null,
    // so it needs no tests of its own.
    auto onItems = [this](std::function<void(IToothButtonCollection&, ToothActor*)> action) {
        return WithCase([this, action = std::move(action)] {
            IToothButtonCollection* items = panel->GetCase().GetToothItemCollection();
            ToothActor* tooth = panel->GetSelectedTooth();
            if (items && tooth) action(*items, tooth);
        });
    };
    return {
        {kReferenceInput,
         [this] {
             // This row has no case check, so the switch also works without a case. The flag is
             // what IsPickingReferencePoints reports. The caption names what the next press will
             // do: while input is on, the button offers to close it.
             referencePointInput = !referencePointInput;
             // The lookup uses find because operator[] would insert a null button for a missing
             // id. The flag has changed by now whether or not the button exists.
             if (auto found = buttons.find(kReferenceInput); found != buttons.end())
                 found->second->setText(QString::fromUtf8(referencePointInput ? kReferenceInputOn : kReferenceInputOff));
         }},
        {kWidenSections, onItems([](IToothButtonCollection& items, ToothActor* t) { items.WidenReferenceSections(t); })},
        {kNarrowSections, onItems([](IToothButtonCollection& items, ToothActor* t) { items.NarrowReferenceSections(t); })},
        {kSaveReferenceInfo, WithCase([this] {
             IToothButtonCollection* items = panel->GetCase().GetToothItemCollection();
             if (!items) return;
             std::string reason;
             const std::string path = CaseFile("\\Working Folder\\tooth button info.tbif");
             // The message always names the path, and adds the reason on a second line only when
             // the collection supplied one.
             if (!items->SaveReferenceFile(path, &reason))
                 MessageBox(GetSafeHwnd(), "参照信息未能保存：" + path + (reason.empty() ? "" : "\n" + reason), "", MB_OK);
         })},
    };
}

std::vector<CToothDataSetting::CommandRow> CToothDataSetting::BufferAndFrameRows() {
    // Fetches the arch anew at each call, so no row keeps a pointer to an arch that the case may
    // have replaced. It uses panel untested and so may be called only inside a WithCase action;
    // the same helper in the other groups follows the same rule.
    auto arch = [this] { return panel->GetCase().Arch(); };
    // The first two rows run the same rebuild and differ only in the number of directions, 73
    // against 3.
    return {
        {kRebuildBuffers, WithCase([this] { RebuildBuffers(73); })},
        {kRebuildSimpleBuffers, WithCase([this] { RebuildBuffers(3); })},
        {kSaveBuffers, WithCase([this, arch] {
             const std::string path = CaseFile("\\Working Folder\\bufferdata.dat");
             if (!arch()->SaveArchFile(path)) MessageBox(GetSafeHwnd(), kBufferSaveFailedText + path, "", MB_OK);
         })},
        {kShowBufferFace, WithCase([this] { ShowBufferFace(); })},
        {kSaveFrames,
         WithCase([this, arch] { arch()->SaveCoordinateFiles(CaseFile("\\Working Folder\\CoorInfo"), false); })},
        // The pose and move frames take the collision frame's values.
        {kSyncFrames, WithCase([arch] { arch()->CopyCollisionFrameToPoseAndMoveFrames(); })},
        {kMergeFrames, WithCase([this] { MergeCoordinateHeads(); })},
    };
}

std::vector<CToothDataSetting::CommandRow> CToothDataSetting::ToothDataRows() {
    auto arch = [this] { return panel->GetCase().Arch(); };
    return {
        {kWriteToothData, WithCase([this] { WriteNewToothData(); })},
        // Pin positions are confirmed by writing the tooth data with them.
        {kConfirmPinPositions, WithCase([this] { WriteNewToothData(); })},
        {kReplaceToothMesh, WithCase([this, arch] {
             FileDialog dialog(true, {}, {}, OFN_HIDEREADONLY | OFN_OVERWRITEPROMPT, "File(*.stl)|*.stl|", this);
             dialog.SetTitle("Select Open File");
             // The selection is tested after the dialog closes, so choosing a file while no tooth
             // is selected changes nothing. Only the path is passed on to the arch, not the tooth.
             if (dialog.DoModal() != IDOK || !panel->GetSelectedTooth()) return;
             arch()->SetCase(&panel->GetCase());
             arch()->ReplaceToothMesh(dialog.GetPathName());
         })},
        {kBuildRoots, WithCase([this] { BuildRoots(); })},
        {kImportRoots, WithCase([this, arch] {
             arch()->ImportRoots();
             Render();
         })},
        {kSaveRoots, WithCase([this, arch] {
             std::string error;
             if (!arch()->SaveRootFile(1, &error) && !error.empty()) MessageBox(GetSafeHwnd(), error, "", MB_OK);
             // The question comes whether or not the root file was written, so the jaw bone
             // matrices can be saved independently of it. Any answer but yes leaves their file
             // untouched.
             if (MessageBox(GetSafeHwnd(), "是否保存颌骨矩阵", "", MB_YESNO) == IDYES)
                 arch()->SaveJawBoneMatrices(CaseFile("\\Working Folder\\JawBone\\JawBoneMoveMatrix.jbmm"));
         })},
        {kRebuildGumLines, WithCase([this] { RebuildGumLines(); })},
        {kExportTeethStl, WithCase([this, arch] {
             // The data file is checked before the folder is asked for, so the user is not made to
             // pick a folder for an export that cannot run.
             ToothDataFile* data = panel->GetCase().GetToothDataFile();
             if (!data) return;
             const std::string folder = PickFolder();
             if (folder.empty()) return;
             if (!data->ExportAllTeethStl(folder, arch()))
                 MessageBox(GetSafeHwnd(), "未能写出牙齿：" + folder, "", MB_OK);
         })},
    };
}

std::vector<CToothDataSetting::CommandRow> CToothDataSetting::PlanRows() {
    auto arch = [this] { return panel->GetCase().Arch(); };
    return {
        {kImportStepLimits, WithCase([this] {
             IPanelTimeline* timeline = panel->GetPanelTimeline();
             if (!timeline) return;
             FileDialog dialog(true, "csv", {}, OFN_HIDEREADONLY | OFN_OVERWRITEPROMPT, "File(*.csv)|*.csv|", this);
             dialog.SetTitle("Load File");
             if (dialog.DoModal() != IDOK) return;
             // The limits are written to the program's folder, not the case's, so they are not
             // tied to this case. A cancelled dialog or a failed import leaves that file as it
             // was.
             if (timeline->ImportStepLimitText(dialog.GetPathName()))
                 timeline->WriteStepLimitFile(ProgramFile("\\res\\TPStepArrInfos.dat"));
         })},
        {kImportVersion1Plan, WithCase([this] {
             IPanelTimeline* timeline = panel->GetPanelTimeline();
             if (!timeline) return;
             FileDialog dialog(true, "tp", {}, OFN_HIDEREADONLY | OFN_OVERWRITEPROMPT, "File(*.tp)|*.tp|", this);
             dialog.SetTitle("Load File");
             if (dialog.DoModal() != IDOK) return;
             timeline->ImportVersion1Plan(dialog.GetPathName(), panel);
         })},
        {kStepReports, WithCase([this] {
             // The number first: a refused one is said before any folder is picked.
             int first = 0;
             // ReadEditWhole has already told the user what is wrong, so this only stops.
             if (!ReadEditWhole(kCncStartEdit, first)) return;
             // Negative starts are raised to zero: -5 becomes 0, while 7 stays 7.
             first = std::max(0, first);
             const std::string folder = PickFolder();
             if (folder.empty()) return;
             // One word for both jaws: what was written, what had no plan, which file failed.
             std::string said;
             // Only a file that could not be written sets this and turns the icon into a warning.
             // A jaw without a plan is reported as plain information.
             bool failed = false;
             for (int jaw = 0; jaw < 2; ++jaw) {
                 const std::string name = jaw == 0 ? "上颌" : "下颌";
                 // Declared inside the loop so that a path left by the first jaw cannot be taken
                 // for a failure of the second. ExportStepReports has three outcomes here: true
                 // means written, false with this string empty means no plan, and false with a
                 // path means that file failed. If the upper jaw is written and the lower has no
                 // plan, the message has two lines and the information icon.
                 std::string unwritten;
                 if (panel->ExportStepReports(jaw, folder, first, &unwritten))
                     said += name + kStepReportsWrittenText + folder + "\n";
                 else if (unwritten.empty())
                     said += name + kNoPlanText + "\n";
                 else {
                     said += name + kReportNotWrittenText + unwritten + "\n";
                     failed = true;
                 }
             }
             // Drops the last line break. The string cannot be empty here, since each of the two
             // passes adds one line.
             said.pop_back();
             MessageBox(GetSafeHwnd(), said, "", MB_OK | (failed ? MB_ICONWARNING : MB_ICONINFORMATION));
         })},
        {kUpdateMoveExtents, WithCase([this, arch] {
             if (IPanelTimeline* timeline = panel->GetPanelTimeline()) timeline->UpdateMoveExtentPoints(arch());
         })},
        {kApplyMoveFile, WithCase([this, arch] {
             IBookmarkList* bookmarks = panel->GetCase().GetBookmarks();
             if (!bookmarks) return;
             FileDialog dialog(true, "matdat", "toothmove.matdat", OFN_HIDEREADONLY | OFN_OVERWRITEPROMPT,
                               "Tooth dat Files (*.matdat)|*.matdat||", this);
             if (dialog.DoModal() != IDOK) return;
             // When the file is not applied, neither jaw is updated and nothing is redrawn.
             if (!bookmarks->ApplyMoveFile(dialog.GetPathName(), arch())) return;
             // Both jaws are brought up to date before the single redraw, so the picture never
             // shows one jaw updated and the other not.
             for (int jaw = 0; jaw < 2; ++jaw) panel->GetCase().FollowMovedTeeth(jaw, nullptr);
             Render();
         })},
    };
}

std::vector<CToothDataSetting::CommandRow> CToothDataSetting::PinRows() {
    // Reaches the pin set through the tooth data file, either of which may be missing; the action
    // then does not run. The import and export rows ignore the pin set they are given and use this
    // only as a condition, so no folder is asked for without one.
    auto onPins = [this](std::function<void(ToothPinSet&)> action) {
        return WithCase([this, action = std::move(action)] {
            ToothDataFile* data = panel->GetCase().GetToothDataFile();
            if (ToothPinSet* pins = data ? data->GetPinSet() : nullptr) action(*pins);
        });
    };
    // The current tooth's pins by the distance in the edit.
    auto movePins = [this, onPins](int mode) {
        // The mode is fixed for each button when the table is built, while the tooth and distance
        // are read at the press. The tooth is tested before the edit, so a bad number brings no
        // message when there is no tooth to move.
        return onPins([this, mode](ToothPinSet& pins) {
            ToothActor* tooth = panel->GetSelectedTooth();
            if (!tooth) return;
            float amount = 0;
            if (!ReadEditReal(kPinMoveEdit, amount)) return;
            pins.MovePins(tooth, amount, mode);
            Render();
        });
    };
    return {
        {kImportPins, onPins([this](ToothPinSet&) {
             const std::string folder = PickFolder();
             if (folder.empty()) return;
             panel->GetCase().ImportPinFiles(folder);
         })},
        {kExportPins, onPins([this](ToothPinSet&) {
             const std::string folder = PickFolder();
             if (folder.empty()) return;
             panel->GetCase().ExportHoleFiles(folder);
         })},
        {kEnterSinglePin, WithCase([this] { EnterSinglePin(); })},
        {kPinMesial, movePins(ToothPinSet::kMesial)},
        {kPinDistal, movePins(ToothPinSet::kDistal)},
        {kPinLabial, movePins(ToothPinSet::kLabial)},
        {kPinLingual, movePins(ToothPinSet::kLingual)},
        {kCncPins, WithCase([this] { ExportDrillTables(false); })},
        {kWrongPinPose, WithCase([this] { MoveToWrongPinPose(); })},
    };
}

std::vector<CToothDataSetting::CommandRow> CToothDataSetting::PlaneAndAxisRows() {
    auto arch = [this] { return panel->GetCase().Arch(); };
    // Runs the action only when the case has crown axes, so the rows below can use them by
    // reference without a test.
    auto onAxes = [this](std::function<void(ClinicalCrownMajorAxis&)> action) {
        return WithCase([this, action = std::move(action)] {
            if (ClinicalCrownMajorAxis* axes = panel->GetCase().CrownAxes()) action(*axes);
        });
    };
    return {
        {kOcclusalPlane, WithCase([this] { StartOcclusalPlane(); })},
        {kOcclusalDone, WithCase([this] { FinishOcclusalPlane(); })},
        {kOcclusalCancel, [this] {
             // This row is not wrapped in WithCase, so it tests panel itself. It hides the
             // reference state of both jaws even when the case has no arch.
             IPanelReferenceState* spare = panel ? panel->GetSpareObject() : nullptr;
             if (!spare) return;
             spare->SetJawVisible(0, false);
             spare->SetJawVisible(1, false);
             Render();
         }},
        {kAndrewsPlanes, WithCase([this] { BuildAndrewsPlanes(); })},
        {kEmbrasureLine, WithCase([this, arch] {
             IToolWindow* window = panel->GetEmbrasureLine();
             IEmbrasureView* view = window ? window->GetEmbrasureView() : nullptr;
             AndrewsPlane* plane = panel->GetCase().GetAndrewsPlane();
             if (!view || !plane) return;
             // The view is computed before the window is shown, so it opens with values of the
             // current case.
             view->Compute(*plane, *arch(), panel->GetCase().CrownAxes());
             window->Show(true);
         })},
        {kEditCrownAxes, onAxes([this](ClinicalCrownMajorAxis& axes) {
             // One button both enters and leaves edit mode, and the axes are handed to the
             // renderer after either change. Hiding and showing below set a fixed state instead,
             // so pressing one of those twice changes nothing more.
             axes.SetEditMode(!axes.IsEditMode());
             axes.AddToRenderer(panel->GetSceneRenderer());
         })},
        {kHideCrownAxes, onAxes([this](ClinicalCrownMajorAxis& axes) {
             axes.SetHideAxisLines(true);
             Render();
         })},
        {kShowCrownAxes, onAxes([this](ClinicalCrownMajorAxis& axes) {
             axes.SetHideAxisLines(false);
             Render();
         })},
        {kSaveCrownAxes, onAxes([this, arch](ClinicalCrownMajorAxis& axes) {
             axes.SaveFile(panel->GetCase().GetCaseFolder(), arch());
         })},
        {kLoadCrownAxes, onAxes([this, arch](ClinicalCrownMajorAxis& axes) {
             axes.LoadFile(panel->GetCase().GetCaseFolder(), arch());
         })},
        {kClearCrownAxis, onAxes([this](ClinicalCrownMajorAxis& axes) {
             // The slot is chosen by the selected tooth's number; without a selection no axis is
             // cleared.
             if (ToothActor* tooth = panel->GetSelectedTooth()) axes.ClearSlot(tooth->GetToothNumber());
         })},
    };
}

std::vector<CToothDataSetting::CommandRow> CToothDataSetting::StateMatchRows() {
    return {
        {kStateMatch, WithCase([this] { ToggleStateMatch(); })},
        {kMatchedView, WithCase([this] { ToggleMatchedView(); })},
        {kViewTogether, WithCase([this] { ToggleViewTogether(); })},
        {kSaveStateMatch, WithCase([this] {
             if (IStateMatch* match = panel->GetCase().GetStateMatch()) match->SaveMatrices();
         })},
        // Every present tooth is offered the state match, which takes nothing from it.
        {kSaveForMatlab, WithCase([this] {
             IStateMatch* match = panel->GetCase().GetStateMatch();
             DentalArchAssembly* arch = panel->GetCase().GetDentalArch();
             if (!arch) return;
             // Slots without a tooth give null and are skipped.
             for (int slot = 0; slot < DentalArchAssembly::kSlotCount; ++slot)
                 if (ToothActor* tooth = arch->GetTooth(slot)) tooth->SaveStateMatch(match);
         })},
    };
}

std::vector<CToothDataSetting::CommandRow> CToothDataSetting::ViewAndToolRows() {
    return {
        {kSingleToothView, WithCase([this] { panel->ToggleSingleToothView(); })},
        {kSaveArchForms, WithCase([this] {
             if (ArchFormChartLibrary* charts = panel->GetArchFormChartLibrary()) charts->SaveDefaultCharts();
         })},
        {kShowArchForms, WithCase([this] { ShowArchForms(); })},
        {kBiteCheck, WithCase([this] { ToggleBiteCheck(); })},
        {kBiteCheckTool, WithCase([this] { panel->OnBiteCheckTool(); })},
        {kBracketAngles, WithCase([this] {
             if (IToolWindow* dialog = panel->GetBracketAngleDialog()) dialog->Show(true);
             // The redraw happens even when there is no angle dialog to show.
             Render();
         })},
        {kPlanting, WithCase([this] { panel->OpenPlantingDialog(); })},
        // The two file packers need no case.
        {kButtonFiles,
         [this] {
             // The dialog can live on the stack because DoModal returns only after it has closed.
             CDlgAddStlAndPic dialog(this);
             dialog.DoModal();
         }},
        {kResourceFiles,
         [this] {
             CResFilesPackage dialog(this);
             dialog.DoModal();
         }},
        {kRegisterApp, WithCase([this] {
             // Registration takes the case folder as well as the program folder, which is why this
             // row needs a case.
             VexalinRegEditInfo::RegisterApp(panel->GetProgramFolder(), panel->GetCase().GetCaseFolder());
         })},
        {kToothPoints, WithCase([this] {
             ToothActor* tooth = panel->GetSelectedTooth();
             if (!tooth) return;
             if (tooth->GetToothNumber() != 2)
                 panel->ToggleSelectedToothPoints();
             else
                 tooth->SetColor(255, 0, 0);
         })},
        {kTrackTooth, WithCase([this] {
             ToothActor* tooth = panel->GetSelectedTooth();
             // Pressing with no tooth selected passes -1 in place of a tooth number, so the call
             // is made in either case.
             panel->SetTrackedTooth(tooth ? tooth->GetToothNumber() : -1);
         })},
        {kScreenShot, WithCase([this] { ToggleScreenShot(); })},
        {kBracketFrontTeeth, WithCase([this] { BracketFrontTeeth(); })},
    };
}

// The drill table row shares ExportDrillTables with the pin group. It passes true for attachedOnly
// where the pin group's button passes false, so a change to that method affects both buttons.
std::vector<CToothDataSetting::CommandRow> CToothDataSetting::DiscRows() {
    return {
        {kArrangeOnDisc, WithCase([this] { ArrangeOnDisc(); })},
        {kWriteVirtualTeeth, WithCase([this] { WriteVirtualTeeth(); })},
        {kDiscCncPins, WithCase([this] { ExportDrillTables(true); })},
    };
}
