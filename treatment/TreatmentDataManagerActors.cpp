/*
 * Keeps the state of a two-row treatment timeline and turns pointer input into changes of plan and
 * pose. Pointer handlers first ask the rows for a node, then look at button ids; a bookmark drag
 * runs from OnButtonDown through OnMouseMove to OnButtonUp, held in the drag members. Row 0 is the
 * upper jaw and row 1 the lower, and both work from one shared step table. Whatever changes rows
 * or their visibility ends in LayOut, which places the buttons and decides which of them show. The
 * host is optional: without it teeth are still posed, but no display refresh or commit is
 * requested.
 */
#include "treatment/TreatmentDataManagerActors.h"

#include "app/IPanelCaseParts.h"
#include "model/DentalArchAssembly.h"
#include "platform/fs.h"
#include "platform/ui.h"
#include "treatment/BookmarkRecord.h"
#include "treatment/ITimelineHost.h"
#include "treatment/PlanFile.h"
#include "treatment/TreatmentNodeList.h"

#include <algorithm>
#include <cstdio>

namespace {

// Unscaled side of a button. LoadImages truncates the scaled size, so 0.9 gives 28 and 1.1 gives
// 35.
constexpr int kButtonSize = 32;

// Any jaw other than 0 counts as the lower one. The pointer is used unchecked, so callers rule out
// null first.
bool JawHidden(const DentalArchAssembly* arch, int jaw) {
    return jaw == 0 ? arch->IsUpperJawHidden() : arch->IsLowerJawHidden();
}

}  // namespace

// The rows get a plain pointer to the table this object owns. The header declares the table before
// the rows, so the rows are destroyed first and do not outlive it.
TreatmentDataManagerActors::TreatmentDataManagerActors() : stepArrInfos(std::make_unique<TreatmentStepArrInfos>()) {
    for (int i = 0; i < 2; ++i) {
        rows[i] = std::make_unique<TreatmentArchManager>();
        // Both rows arrange with the shared table from the start (its
        // defaults until a step-limit file is read), and no plan outgrows
        // the step grids.
        rows[i]->SetStepArrInfos(stepArrInfos.get());
        rows[i]->SetMaxSteps(stepArrInfos->GetGridStepCount());
    }
}

// The lower row's first argument depends on GetMaxSteps, so the step maximum has to be set before
// this runs; the constructor does that. Indexes 4 and 5 get no entry in the specs and keep id 0,
// which marks them as not used.
void TreatmentDataManagerActors::LoadImages(int frameWidth, int frameHeight, int blankWidth, int blankHeight) {
    nodeImages[0] = TimelineImage{"TreatmentNode1", 30, 30};
    nodeImages[1] = TimelineImage{"TreatmentNode2", 30, 30};
    struct Spec {
        int index;
        const char* image;
        float scale;
    } specs[] = {{0, "TreatmentPalyBackBmp", 1},  {1, "TreatmentPalyForwardBmp", 1}, {2, "TreatmentPalyBmp", 1},
                 {3, "adjust", 0.9f},            {6, "saveDownA", 1},              {7, "saveUpA", 1},
                 {8, "collideInfo", 0.9f},       {9, "moveInfo", 0.9f},            {10, "TPNew", 1.1f},              {11, "TPOpen", 1.1f},
                 {12, "TPSaveRx", 1.1f}};
    for (const Spec& s : specs) {
        TimelineButton& b = buttons[s.index];
        b.image = TimelineImage{s.image, int(kButtonSize * s.scale), int(kButtonSize * s.scale)};
        // OnMouseMove relies on this numbering: ids 200 to 202 are buttons 0 to 2, and subtracting
        // 200 gives the index of the matching tip.
        b.id = 200 + s.index;
        b.scale = s.scale;
    }
    const char* tipImages[] = {"TreatmentPalyBackBmpTip", "TreatmentPalyForwardBmpTip", "TreatmentPalyBmpTip"};
    for (int i = 0; i < 3; ++i) {
        tips[i].image = TimelineImage{tipImages[i], 80, 20};
        tips[i].id = i;
        tips[i].scale = 1.3f;
    }
    rows[0]->LoadImages(203, frameWidth, frameHeight, blankWidth, blankHeight);
    rows[1]->LoadImages(rows[1]->GetMaxSteps() + 220, frameWidth, frameHeight, blankWidth, blankHeight);
    rows[0]->SetArch(0);
    rows[1]->SetArch(1);
    stepText.clear();
    stepLabelShown = stageMarkShown = false;
}

// The two rows sit at fixed distances below Y, 50 units apart. Their origins are set before
// LayOut, because the save buttons are placed from the rows' own rectangles.
void TreatmentDataManagerActors::SetPosition(float x, float y, float z) {
    X = x;
    Y = y;
    Z = z;
    rows[0]->SetOrigin(Y - 10);
    rows[1]->SetOrigin(Y - 60);
    LayOut(X, Y, Z);
}

// Puts the save button of row i, button 6 or 7, just right of that row's blank frame. It has to be
// placed again whenever the row's length changes, which is why RebuildSteps ends in LayOut.
void TreatmentDataManagerActors::PlaceSaveButton(int i) {
    const int r = rows[i]->GetBlankFrameRect().right;
    TimelineImage& im = buttons[6 + i].image;
    // The rows stand in the middle whatever the lowest row's shift.
    im.x = r + 10;
    im.y = i == 0 ? Y - 9 : Y - 57;
    im.z = Z;
}

// Pass the stored X, Y and Z, as the callers here do: PlaceSaveButton takes Y and Z from the
// members, so other arguments would separate the save buttons from the rest.
void TreatmentDataManagerActors::LayOut(float x, float y, float z) {
    auto place = [&](TimelineImage& im, float px, float py) {
        im.x = px;
        im.y = py;
        im.z = z;
    };
    // Only the lowest row follows x: it alone reaches the window's corner.
    place(buttons[10].image, -126, y + 55);
    place(buttons[11].image, 0, y + 55);
    place(buttons[12].image, 126, y + 55);
    place(buttons[0].image, x - 52, y - 100);
    place(buttons[1].image, x + 54, y - 100);
    place(buttons[2].image, x + 94, y - 100);
    place(buttons[3].image, x + 150, y - 103);
    place(buttons[8].image, x + 260, y - 103);
    place(buttons[9].image, x + 370, y - 103);
    place(tips[0].image, x - 90, y - 120);
    place(tips[1].image, x + 10, y - 120);
    place(tips[2].image, x + 80, y - 120);
    bool active = false;
    for (int i = 0; i < 2; ++i) {
        // One node alone forms no interval, so a row needs at least two before there is anything
        // to play or save.
        if (rows[i]->IsVisible() && rows[i]->GetNodeCount() > 1) {
            PlaceSaveButton(i);
            buttons[6 + i].image.visible = true;
            active = true;
        } else {
            buttons[6 + i].image.visible = false;
        }
    }
    // Playback, adjust and report buttons serve both rows, so one active row is enough to show
    // them.
    for (int i : {0, 1, 2, 3, 8, 9}) buttons[i].image.visible = active;
    stepLabelShown = stageMarkShown = active;
}

// Top is larger than bottom because y grows upwards here. The right edge follows the wider row but
// does not drop below 500: a blank frame ending at 300 gives 500, one ending at 520 gives 620.
TimelineRect TreatmentDataManagerActors::GetBounds() const {
    const int m = std::max(rows[0]->GetBlankFrameRect().right, rows[1]->GetBlankFrameRect().right);
    TimelineRect r;
    r.left = static_cast<int>(X - 100);
    r.top = static_cast<int>(Y + 100);
    r.bottom = static_cast<int>(Y - 110);
    r.right = m + 100 < 600 ? 500 : m + 100;
    return r;
}

// A null arch returns before anything changes, so even hiding needs the model. With force set, a
// row without nodes is shown too, provided its jaw is not hidden and has teeth.
void TreatmentDataManagerActors::SetVisible(bool show, DentalArchAssembly* archModel, bool force) {
    if (archModel == nullptr) return;
    shown = show;
    for (int i : {10, 11, 12}) buttons[i].image.visible = show;
    // Hiding keeps the plans: only a new plan or closing the case drops them.
    if (!show) {
        rows[0]->SetVisible(false, false);
        rows[1]->SetVisible(false, false);
        for (int i : {0, 1, 2, 3, 6, 7, 8, 9}) buttons[i].image.visible = false;
        for (auto& t : tips) t.image.visible = false;
        stepLabelShown = stageMarkShown = false;
        return;
    }
    // A row already shown (empty and ready for nodes after a new plan) stays
    // when the other jaw's plan is loaded.
    for (int jaw = 0; jaw < 2; ++jaw) {
        const bool rowShown = !JawHidden(archModel, jaw) && archModel->JawHasTeeth(jaw) &&
                              (force || rows[jaw]->GetNodeCount() > 1 || rows[jaw]->IsVisible());
        rows[jaw]->SetVisible(rowShown, false);
    }
    // Comes after the row visibility is settled, since LayOut at its end reads that visibility to
    // switch the buttons on or off.
    RebuildSteps(archModel);
}

// The row call stands before "&& done" so that a failure in the upper row does not skip the lower
// one. A null arch rebuilds both rows, as no jaw can then be known to be hidden.
bool TreatmentDataManagerActors::RebuildSteps(DentalArchAssembly* archModel) {
    bool done = true;
    for (int jaw = 0; jaw < 2; ++jaw)
        if (archModel == nullptr || !JawHidden(archModel, jaw)) done = rows[jaw]->RebuildSteps(archModel) && done;
    LayOut(X, Y, Z);
    return done;
}

void TreatmentDataManagerActors::PoseCommitted(DentalArchAssembly*, int jaw) {
    if (host == nullptr) return;
    host->CommitToothChanges(jaw);
}

// Nodes win over buttons: a click on a node poses the jaw and starts no drag. True means the click
// was used here.
bool TreatmentDataManagerActors::OnButtonDown(float wx, float wy, int buttonId, const TimelineImage* buttonImage,
                                              DentalArchAssembly* archModel) {
    int a = 0;
    if (TreatmentNodeActor* node = PickNode(wx, wy, &a)) {
        const int s = node->GetStepIndex();
        ShowStepNumber(s);
        if (host != nullptr) host->SetCurrentStep(s);
        auto& frames = rows[a]->GetStageActors();
        const int total = rows[a]->GetTotalSteps();
        // Marks the frames before the clicked node's step and unmarks the others in use: step 3
        // selects frames 0, 1 and 2. The second bound guards against a row with fewer frames than
        // steps.
        for (int i = 0; i < total && i < int(frames.size()); ++i)
            if (frames[i]->IsInUse()) frames[i]->SetSelected(i < s);
        // The teeth are moved first, then the display is refreshed and the change committed, so
        // both work from the new pose.
        node->GetPoses()->ApplyToArch(archModel, a);
        if (host != nullptr) host->RefreshArchDisplay(a);
        PoseCommitted(archModel, a);
        return true;
    }
    if (buttonId >= 101 && buttonId <= 130 && shown) {
        // The camera would otherwise turn with the drag. OnButtonUp switches it on again, so a
        // started drag must end there.
        if (host != nullptr) host->EnableCameraInteraction(false);
        dragging = true;
        dragId = buttonId;
        // The drag moves its own copy of the picture, which leaves the bookmark's button in place.
        // Without a picture an empty one is used and the drag still works.
        dragImage = buttonImage != nullptr ? *buttonImage : TimelineImage{};
        dragImage.x = wx;
        dragImage.y = wy;
        dragImage.visible = true;
        return true;
    }
    return false;
}

void TreatmentDataManagerActors::OnMouseMove(float wx, float wy, int buttonId) {
    if (dragImage.visible) {
        dragImage.x = wx - 10;
        dragImage.y = wy - 10;
    }
    // This return leaves lastHoveredId as it was. Coming back to the same button still shows its
    // tip, because the tip is switched on at each move over it.
    if (buttonId == 0) {
        for (auto& t : tips) t.image.visible = false;
        return;
    }
    if (buttonId != lastHoveredId)
        for (auto& t : tips) t.image.visible = false;
    if (buttonId >= 200 && buttonId <= 202) tips[buttonId - 200].image.visible = true;
    lastHoveredId = buttonId;
}

// The camera and the drag state are restored whether or not a node was made. A null record skips
// the rows, and the drop is simply discarded.
void TreatmentDataManagerActors::OnButtonUp(float wx, float wy) {
    if (!dragging) return;
    if (host != nullptr) host->EnableCameraInteraction(true);
    bool made = false;
    const BookmarkRecord* record = host != nullptr ? host->GetBookmarkByButtonId(dragId) : nullptr;
    const double point[3] = {wx, wy, Z};
    for (int i = 0; i < 2 && record != nullptr; ++i) {
        if (rows[i]->IsInTimeline(wx, wy)) {
            made = rows[i]->DropBookmark(dragId, dragImage, *record, point);
            // One drop makes at most one node: the first row that contains the point takes it, the
            // upper row being asked first.
            break;
        }
    }
    dragImage = TimelineImage{};
    dragging = false;
    planChanged = made;
}

// Shows a step on the jaws that are not hidden. Slot -1 stands for both jaws; otherwise slots up
// to 16 belong to the upper and 17 onwards to the lower, so slot 20 moves only the lower row.
void TreatmentDataManagerActors::GoToStep(DentalArchAssembly* archModel, int step, int slot) {
    if (archModel == nullptr) return;
    for (int jaw = 0; jaw < 2; ++jaw) {
        if (JawHidden(archModel, jaw)) continue;
        if (slot != -1 && (jaw == 0 ? slot >= 17 : slot <= 16)) continue;
        rows[jaw]->ShowStep(archModel, step, slot);
        if (host != nullptr) host->RefreshArchDisplay(jaw);
        // The gum follows at every step, the last one included.
        if (step <= rows[jaw]->GetTotalSteps()) PoseCommitted(archModel, jaw);
    }
}

int TreatmentDataManagerActors::GetMaxTotalSteps(const DentalArchAssembly* archModel) const {
    int best = 0;
    for (int jaw = 0; jaw < 2; ++jaw)
        if (archModel == nullptr || !JawHidden(archModel, jaw)) best = std::max(best, rows[jaw]->GetTotalSteps());
    return best;
}

// Steps count from 0 inside and from 1 on screen, so step 0 reads as 1.
void TreatmentDataManagerActors::ShowStepNumber(int step) {
    char text[32];
    std::snprintf(text, sizeof text, "     %d", step + 1);
    stepText = text;
}

void TreatmentDataManagerActors::UnhighlightNodes() {
    rows[0]->UnhighlightNodes();
    rows[1]->UnhighlightNodes();
}

// The index is 0 both for an upper hit and for no hit, so test the returned pointer before using
// it.
TreatmentNodeActor* TreatmentDataManagerActors::PickNode(float wx, float wy, int* archIndex) const {
    *archIndex = 0;
    if (TreatmentNodeActor* n = rows[0]->PickNode(wx, wy)) return n;
    if (TreatmentNodeActor* n = rows[1]->PickNode(wx, wy)) {
        *archIndex = 1;
        return n;
    }
    return nullptr;
}

void TreatmentDataManagerActors::RemoveNodeAt(float wx, float wy) {
    rows[0]->RemoveNodeAt(wx, wy);
    rows[1]->RemoveNodeAt(wx, wy);
    planChanged = true;
}

// Passing true as the second argument is what differs from hiding in SetVisible, which passes
// false to keep the plans.
void TreatmentDataManagerActors::ClearNodes() {
    // The interval settings go with the nodes they followed.
    rows[0]->SetVisible(false, true);
    rows[1]->SetVisible(false, true);
}

// The jaw's attachments are handed over as bytes to go with the plan; LoadPlan reads them from
// where the plan part ends. Without a collection an empty string is passed.
bool TreatmentDataManagerActors::SavePlan(const std::string& folder, const std::string& name, int arch,
                                          const std::string& programVersion) {
    const std::string sub = files::JoinPath(folder, arch == 0 ? "UpArch" : "DownArch");
    IToothButtonCollection* items = host != nullptr ? host->GetPlanCollection() : nullptr;
    return GetArchManager(arch)->WritePlanFile(sub, name, programVersion,
                                               items != nullptr ? items->WriteJaw(arch == 0 ? 0 : 1) : std::string());
}

// The file is decoded completely before a row is touched, so a refused file changes nothing. The
// jaw comes from the file, not from the folder or the caller. Damaged attachments give a message,
// yet the plan counts as loaded.
bool TreatmentDataManagerActors::LoadPlan(const std::string& folder, const std::string& name,
                                          DentalArchAssembly* archModel) {
    std::string bytes;
    if (!files::ReadFile(files::JoinPath(folder, name), bytes)) return false;
    PlanFileContents plan;
    std::string error;
    std::size_t end = 0;
    if (!DecodePlanFile(bytes, &plan, &end, &error)) {
        AppMessageBox(PlanUnreadableText(files::JoinPath(folder, name), error), MB_OK);
        return false;
    }
    const int a = plan.arch;
    rows[a]->ReadPlanFile(plan, nodeImages[a]);
    // The plan's attachments replace the jaw's; a hidden jaw keeps them hidden.
    if (IToothButtonCollection* items = host != nullptr ? host->GetPlanCollection() : nullptr) {
        if (!items->ReadJaw(a, bytes.substr(end)))
            AppMessageBox("The attachments of the treatment plan were not read: their data are damaged.", MB_OK);
        if (archModel != nullptr) {
            items->SetUpperVisible(!archModel->IsUpperJawHidden());
            items->SetLowerVisible(!archModel->IsLowerJawHidden());
        }
    }
    // SetVisible below rebuilds too, but returns at once for a null arch; this call makes sure the
    // loaded row gets its steps in that case as well.
    rows[a]->RebuildSteps(archModel);
    ShowStepNumber(0);
    SetVisible(true, archModel, false);
    return true;
}

// A failed read returns before the rows are touched. After a good one the step maximum is passed
// on again, because the new table may have another grid size.
bool TreatmentDataManagerActors::LoadStepLimits(const std::string& path) {
    if (!stepArrInfos->ReadBinary(path)) return false;
    for (auto& row : rows) {
        row->SetMaxSteps(stepArrInfos->GetGridStepCount());
        row->SetStepArrInfos(stepArrInfos.get());
    }
    return true;
}

bool TreatmentDataManagerActors::LoadCaseStepLimits(const std::string& caseFolder, const std::string& programFolder) {
    if (LoadStepLimits(files::FindPath(caseFolder, "Working Folder\\TPStepArrInfos.dat"))) return true;
    return LoadStepLimits(files::FindPath(programFolder, "res\\TPStepArrInfos.dat"));
}
