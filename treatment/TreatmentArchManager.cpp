/*
 * Keeps one arch's plan as a linked chain of nodes that ends in the blank frame, and lays it out
 * as a timeline row. ownedNodes owns the nodes, while the chain, firstNode and droppedNode are
 * plain pointers into it. Drops and removals edit the chain and move the interval settings along;
 * RebuildSteps then passes the poses to the node list, arranges them and either places the row or
 * takes the last drop back. ShowStep marks the arranged result, and the plan file functions save
 * and restore nodes and intervals. LoadImages has to run before step frames can be placed.
 */
#include "treatment/TreatmentArchManager.h"

#include "platform/ui.h"
#include "treatment/BookmarkRecord.h"
#include "treatment/TreatmentNodeList.h"
#include "treatment/TreatmentStepArrInfos.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>

TreatmentArchManager::TreatmentArchManager()
    : archLabel(std::make_unique<TreatmentNodeActor>()), blankFrame(std::make_unique<TreatmentNodeActor>()) {}

TreatmentArchManager::~TreatmentArchManager() { ClearNodes(); }

// LoadImages makes maxSteps frames, so a higher limit has to be set before it. With 100 frames
// made, 120 becomes 100.
void TreatmentArchManager::SetMaxSteps(int n) {
    maxSteps = stageActors.empty() ? n : std::min<int>(n, int(stageActors.size()));
}

void TreatmentArchManager::LoadImages(int idBase, int frameWidth, int frameHeight, int blankWidth,
                                      int blankHeight) {
    // The base id picks the image set: below 221 the upper arch's, from 221 on the lower's. The
    // blank frame takes idBase, the label idBase + 1 and the step frames idBase + 15 onward, so
    // 100 frames end at idBase + 114.
    const bool upper = idBase < 221;
    TimelineImage blank{upper ? "treatmentblank" : "treatmentblankred", blankWidth, blankHeight};
    TimelineImage label{upper ? "UpArch" : "DownArch", blankWidth * 2, blankHeight / 2};
    blankFrame->SetImage(blank);
    blankFrame->SetId(idBase);
    archLabel->SetImage(label);
    archLabel->SetId(idBase + 1);
    // A second call destroys the earlier frames, so pointers to them must not be kept across it.
    stageActors.clear();
    for (int i = 0; i < maxSteps; ++i) {
        auto frame = std::make_unique<TreatmentStageActor>();
        frame->SetId(idBase + 15 + i);
        frame->normal = TimelineImage{"TreatmentStepBmp", frameWidth, frameHeight};
        frame->selectedImage = TimelineImage{"TreatmentSelectedStepBmp", frameWidth, frameHeight};
        frame->Hide();
        stageActors.push_back(std::move(frame));
    }
    blankFrame->SetVisible(false);
    archLabel->SetVisible(false);
}

int TreatmentArchManager::GetTotalSteps() const { return nodeList ? nodeList->GetTotalSteps() : 0; }

void TreatmentArchManager::PoseTeethAtStep(DentalArchAssembly* archModel, int step) {
    if (!nodeList || !archModel) return;
    // The interval and local step are not needed here: unlike ShowStep, this poses the teeth and
    // marks nothing in the row.
    int interval = 0, localStep = 0;
    nodeList->ApplyStepPoses(archModel, step, &interval, &localStep, -1);
}

float TreatmentArchManager::GetToothTranslation(int slot) const {
    return stepArrInfos ? stepArrInfos->GetToothTranslation(slot) : 0.0f;
}

float TreatmentArchManager::GetToothRotation(int slot) const {
    return stepArrInfos ? stepArrInfos->GetToothRotation(slot) : 0.0f;
}

std::array<float, 2> TreatmentArchManager::GetMarkerStepDistances(int slot, int step) const {
    return stepArrInfos ? stepArrInfos->GetMarkerStepDistances(slot, step) : std::array<float, 2>{0.0f, 0.0f};
}

// ---- the chain ---------------------------------------------------------------

TreatmentNodeActor* TreatmentArchManager::MakeNode(int buttonId, const TimelineImage& thumbnail) {
    // The node takes the blank frame's image and size, but starts hidden. It is owned from here on
    // and not yet in the chain; the caller links it with InsertBefore. Its address stays good when
    // ownedNodes grows, since the vector holds pointers.
    auto node = std::make_unique<TreatmentNodeActor>();
    TimelineImage frame = blankFrame->GetImage();
    frame.visible = false;
    node->SetImage(frame);
    node->SetThumbnail(thumbnail);
    node->SetVisible(false);
    node->SetId(buttonId);
    ownedNodes.push_back(std::move(node));
    return ownedNodes.back().get();
}

// The undo pointers are dropped first, so that RebuildSteps cannot reach a freed node. The
// neighbours' links are not mended here: RemoveNode calls Unlink beforehand, and ClearNodes
// discards the whole chain.
void TreatmentArchManager::DeleteNode(TreatmentNodeActor* node) {
    if (replaced.node == node) replaced = ReplacedNode();
    if (droppedNode == node) droppedNode = nullptr;
    ownedNodes.erase(std::remove_if(ownedNodes.begin(), ownedNodes.end(),
                                    [node](const auto& n) { return n.get() == node; }),
                     ownedNodes.end());
}

// Links the node just before the blank frame, which stays last. firstNode and nodeCount must be up
// to date before the intervals are shifted, because GetNodePosition walks from firstNode: a third
// node is reported as position 3 of 3. A single node has no interval, so nothing is shifted for
// it.
void TreatmentArchManager::AppendNode(int buttonId, const TimelineImage& image, const BookmarkRecord& record) {
    TreatmentNodeActor* node = MakeNode(buttonId, image);
    node->CapturePoses(record);
    blankFrame->InsertBefore(node);
    unsaved = true;
    droppedNode = node;
    if (firstNode == nullptr) firstNode = node;
    ++nodeCount;
    if (nodeCount > 1 && nodeList) nodeList->ShiftIntervalsForInsertion(GetNodePosition(node), nodeCount);
}

// Passing the blank frame as before puts the node at the end of the chain. Unlike AppendNode, this
// leaves droppedNode to the caller, which needs it set for the drop to be undone.
TreatmentNodeActor* TreatmentArchManager::InsertNode(TreatmentNodeActor* before, int buttonId,
                                                     const TimelineImage& image, const BookmarkRecord& record) {
    TreatmentNodeActor* node = MakeNode(buttonId, image);
    node->CapturePoses(record);
    before->InsertBefore(node);
    unsaved = true;
    if (before == firstNode || firstNode == nullptr) firstNode = node;
    ++nodeCount;
    if (nodeCount > 1 && nodeList) nodeList->ShiftIntervalsForInsertion(GetNodePosition(node), nodeCount);
    return node;
}

// The node object keeps its place and links; its poses, id and thumbnail change, so nodeCount
// stays the same. One replacement is remembered at a time, and RebuildSteps either forgets it or
// puts it back.
void TreatmentArchManager::ReplaceNode(TreatmentNodeActor* node, int buttonId, const TimelineImage& image,
                                       const BookmarkRecord& record) {
    replaced = ReplacedNode();
    replaced.node = node;
    unsaved = true;
    // The poses are copied, not pointed to, because the same node captures the new record below.
    replaced.poses = std::make_unique<TreatmentNodePoses>();
    replaced.poses->CopyFrom(*node->GetPoses());
    replaced.id = node->GetId();
    replaced.thumbnail = node->GetThumbnail();
    node->SetThumbnail(image);
    node->SetId(buttonId);
    node->CapturePoses(record);
    if (nodeList) nodeList->ResetIntervalsAround(GetNodePosition(node), nodeCount);
}

void TreatmentArchManager::Unlink(TreatmentNodeActor* node) {
    TreatmentNodeActor* prev = node->GetPrev();
    TreatmentNodeActor* next = node->GetNext();
    if (prev == nullptr) {
        if (next != nullptr) next->SetPrev(nullptr);
        // firstNode is null for an empty plan and never the blank frame; the tests for an empty
        // plan rely on that.
        firstNode = next == blankFrame.get() ? nullptr : next;
    } else {
        prev->SetNext(next);
        if (next != nullptr) next->SetPrev(prev);
    }
    node->SetPrev(nullptr);
    node->SetNext(nullptr);
}

void TreatmentArchManager::RemoveNode(TreatmentNodeActor* node) {
    if (node == nullptr || node == blankFrame.get()) return;
    // The intervals are shifted while the node is still linked and counted, since its position is
    // found by walking the chain. Insertion does it the other way round, after linking and
    // counting.
    if (nodeList) nodeList->ShiftIntervalsForRemoval(GetNodePosition(node), nodeCount);
    Unlink(node);
    DeleteNode(node);
    --nodeCount;
    unsaved = true;
}

void TreatmentArchManager::ClearNodes() {
    // Walks back from the blank frame and reads the previous link before the node is freed.
    for (TreatmentNodeActor* n = blankFrame->GetPrev(); n != nullptr;) {
        TreatmentNodeActor* prev = n->GetPrev();
        DeleteNode(n);
        n = prev;
    }
    ownedNodes.clear();
    firstNode = nullptr;
    blankFrame->SetPrev(nullptr);
    blankFrame->SetNext(nullptr);
    nodeCount = 0;
    unsaved = false;
    droppedNode = nullptr;
    replaced = ReplacedNode();
    blankFrame->SetPosition(0, y, z);
    // Without a node list GetTotalSteps returns 0 and ShowStep does nothing until a rebuild or a
    // plan file makes a new list.
    nodeList.reset();
}

// ---- drops -------------------------------------------------------------------

bool TreatmentArchManager::DropBookmark(int buttonId, const TimelineImage& buttonImage,
                                        const BookmarkRecord& record, const double point[3]) {
    // The arranged steps are cleared ahead of the tests, so a refused drop clears them too.
    if (nodeList && nodeList->GetTotalSteps() >= 1) nodeList->Clear();
    // Arch 0 takes button ids 101 to 115, the other arch 116 to 130. Id 116 dropped on arch 0 is
    // refused as a lower-arch bookmark.
    const bool wrongJaw = arch == 0 ? !(buttonId >= 101 && buttonId <= 115) : !(buttonId >= 116 && buttonId <= 130);
    if (HasNodeWithId(buttonId)) {
        AppMessageBox("Same Bookmark already existed!", MB_OK);
        return false;
    }
    if (wrongJaw) {
        AppMessageBox(arch == 0 ? "This is a bookmark of Lower Arch!" : "This is a bookmark of Upper Arch!", MB_OK);
        return false;
    }
    // Compares poses, not ids. Nodes read from a plan file have id -1, so this test, not the one
    // by id, finds a bookmark they already hold.
    if (!IsPoseSetNew(record)) {
        AppMessageBox("Same Bookmark already existed!", MB_OK);
        return false;
    }
    const float px = static_cast<float>(point[0]);
    const float py = static_cast<float>(point[1]);
    const TimelineImage& blank = blankFrame->GetImage();
    // Anywhere over the blank frame's width counts as on it: that frame is
    // never replaced, and the drop meant it.
    const bool onBlank = blankFrame->HitTest(px, py) ||
                         (firstNode != nullptr && px >= blank.XMin() && px <= blank.XMax());
    if (onBlank) {
        // A sixteenth node is refused without a message. Replacing a node is still possible in a
        // full plan, as it adds none.
        if (nodeCount >= kMaxNodes) return false;
        AppendNode(buttonId, buttonImage, record);
        return true;
    }
    if (firstNode != nullptr) {
        // Goes from left to right and looks at x alone. With frames spanning 0 to 38 and 81 to
        // 119, a drop at 60 is inserted before the second and one at 90 replaces it. A drop
        // exactly on an edge replaces nothing and goes in before the next frame. The blank frame
        // takes part as an insertion point, so a drop just left of it lands at the end.
        for (TreatmentNodeActor* e = firstNode; e != nullptr; e = e->GetNext()) {
            const TimelineImage& im = e->GetImage();
            if (px < im.XMin()) {
                if (nodeCount >= kMaxNodes) return false;
                droppedNode = InsertNode(e, buttonId, buttonImage, record);
                return true;
            }
            if (e != blankFrame.get() && px > im.XMin() && px < im.XMax()) {
                ReplaceNode(e, buttonId, buttonImage, record);
                droppedNode = e;
                return true;
            }
        }
    }
    AppMessageBox("Please Drag And Put The Bookmark Into The White Blank Frame!", MB_OK);
    return false;
}

void TreatmentArchManager::RemoveNodeAt(float wx, float wy) {
    if (firstNode == nullptr) return;
    const TimelineImage& blank = blankFrame->GetImage();
    // The blank frame's whole width is left out, as in DropBookmark, so a point above or below it
    // removes nothing.
    if (blankFrame->HitTest(wx, wy) || (wx >= blank.XMin() && wx <= blank.XMax())) return;
    const TimelineRect band = GetTimelineRect();
    if (band.left < wx && wx < band.right && band.bottom < wy && wy < band.top) {
        for (TreatmentNodeActor* e = firstNode; e != nullptr && e != blankFrame.get(); e = e->GetNext()) {
            const TimelineImage& im = e->GetImage();
            if (wx > im.XMin() && wx < im.XMax()) {
                RemoveNode(e);
                // RemoveNode has freed e, so the loop must not go on to its next link.
                break;
            }
        }
    }
    // With the last node gone, the node list and the unsaved mark go as well.
    if (nodeCount == 0) ClearNodes();
}

// ---- rebuild -----------------------------------------------------------------

bool TreatmentArchManager::RebuildSteps(DentalArchAssembly* archModel) {
    if (firstNode == nullptr) {
        SetPosition(0, y, 0);
        return true;
    }
    // The list is made on the first rebuild and kept until ClearNodes. Nodes added before that
    // find no list, so they shift no intervals.
    if (!nodeList) {
        nodeList = std::make_unique<TreatmentNodeList>();
        nodeList->SetArch(arch);
        nodeList->SetStepArrInfos(stepArrInfos);
    }
    nodeList->Clear();
    // Counted apart from nodeCount, because GetTimelineWidth needs the number of nodes that the
    // arranged steps were made from.
    rebuildNodeCount = 0;
    for (TreatmentNodeActor* e = firstNode; e != nullptr && e != blankFrame.get(); e = e->GetNext()) {
        nodeList->AddNodePoses(e->GetPoses());
        ++rebuildNodeCount;
    }
    nodeList->Arrange(archModel);
    const int total = nodeList->GetTotalSteps();
    // The step grids hold 80 steps: no plan may be longer, whatever the row shows.
    int limit = maxSteps;
    if (stepArrInfos != nullptr) limit = std::min(limit, stepArrInfos->GetGridStepCount());
    // The limit itself is already too long: with maxSteps 100 and a grid of 80, a plan of 79 steps
    // passes and one of 80 is refused.
    if (total < limit) {
        const int width = GetTimelineWidth();
        // Centres the row on x = 0 by its computed width, so a width of 252 starts it at -126.
        SetPosition(static_cast<float>(-(width / 2)), y, z);
        // An accepted plan needs no undo. If these stayed set, a later refusal would take back the
        // wrong drop.
        droppedNode = nullptr;
        replaced = ReplacedNode();
        return true;
    }
    AppMessageBox(arch == 0 ? "The Treatment Period of Upper Arch Will be Too Long! Please Adjust Your Treatment Plan."
                            : "The Treatment Period of Lower Arch Will be Too Long! Please Adjust Your Treatment Plan.",
                  MB_OK);
    if (droppedNode != nullptr) {
        TreatmentNodeActor* dropped = droppedNode;
        // Cleared before the rebuild below, so that call finds no drop to undo and the recursion
        // ends after one level.
        droppedNode = nullptr;
        if (replaced.node == dropped) {
            // A replaced node gets back what it held before the drop.
            dropped->GetPoses()->CopyFrom(*replaced.poses);
            dropped->SetId(replaced.id);
            dropped->SetThumbnail(replaced.thumbnail);
            replaced = ReplacedNode();
        } else {
            RemoveNode(dropped);
        }
        // Lays the row out again from the plan without the drop. The result is not used: the
        // caller gets false because its drop was refused, even when the earlier plan fits.
        RebuildSteps(archModel);
    }
    return false;
}

// ---- layout ------------------------------------------------------------------

void TreatmentArchManager::SetPosition(float px, float py, float pz) {
    x = px;
    y = py;
    z = pz;
    archLabel->SetPosition(x - 90, y + 10, z);
    // The number of frames needed changes between layouts, so all are released first and place
    // claims those it uses. SetVisible and ShowStep go by that in-use mark.
    for (auto& frame : stageActors) {
        frame->Hide();
        frame->SetInUse(false);
    }
    if (firstNode == nullptr) {
        blankFrame->SetPosition(x, y, z);
        return;
    }
    const bool arranged = nodeList && nodeList->GetTotalSteps() != 0;
    // d is the offset from the row's left end, f the next step frame, which is also the step
    // number once arranged, and k the interval after the current node.
    int d = 0, f = 0, k = 0;
    auto place = [&](float fx, int index) {
        // Steps beyond the frames made are not drawn, but the caller still advances f, so the
        // numbering stays right.
        if (f >= int(stageActors.size())) return;
        TreatmentStageActor& frame = *stageActors[f];
        frame.SetPosition(fx, y + 13, z);
        if (visible)
            frame.SetSelected(false);
        else
            frame.Hide();
        frame.SetInUse(true);
        if (index >= 0) frame.SetStepIndex(index);
    };
    for (TreatmentNodeActor* e = firstNode; e != nullptr; e = e->GetNext()) {
        e->SetPosition(x + d, y, z);
        e->SetVisible(visible);
        if (e == blankFrame.get()) break;
        // Before arranging, three frames stand after each node as placeholders, at 40, 52 and 64
        // from its position, and the next node follows at 81. The index -1 leaves their step index
        // alone.
        if (!arranged) {
            for (int j = 0; j < 3; ++j) {
                place(x + d + 40 + 12 * j, -1);
                ++f;
            }
            d += 81;
        } else {
            // A node stands for a step itself, so its frame f is passed over and stageActors[step]
            // still matches the step number. With 5 steps in the first interval, the node is step
            // 0, frames 1 to 4 stand at 40, 52, 64 and 76, and the next node is step 5 at 90.
            e->SetStepIndex(f);
            ++f;
            const int c = nodeList->GetIntervalStepCount(k);
            for (int j = 1; j < c; ++j) {
                place(x + d + 40 + 12 * (j - 1), f);
                ++f;
            }
            // An interval of one step has no frames between its nodes and takes 42. Zero needs its
            // own case, because the formula would give 30, less than the default blank width of
            // 38.
            d += c == 0 ? 42 : 42 + 12 * (c - 1);
        }
        ++k;
    }
}

// The y axis points up, so top is the larger value. The right edge comes from the blank frame's
// image, so the row must have been placed by SetPosition for it to be current.
TimelineRect TreatmentArchManager::GetTimelineRect() const {
    TimelineRect r;
    r.left = static_cast<int>(x);
    r.top = static_cast<int>(y + 50);
    r.right = static_cast<int>(blankFrame->GetImage().XMax() + 70);
    r.bottom = static_cast<int>(y);
    return r;
}

// Reaches 20 units further left than GetTimelineRect. A hidden row contains no point, so PickNode
// finds nothing in it.
bool TreatmentArchManager::IsInTimeline(float wx, float wy) const {
    const TimelineRect r = GetTimelineRect();
    return visible && r.left - 20 < wx && wx < r.right && r.bottom < wy && wy < r.top;
}

TimelineRect TreatmentArchManager::GetBlankFrameRect() const {
    const TimelineImage& im = blankFrame->GetImage();
    return TimelineRect{int(im.XMin()), int(im.YMax()), int(im.XMax()), int(im.YMin())};
}

// Works from counts, not from the placed items, so RebuildSteps can call it before SetPosition.
// For 10 steps and 3 nodes, with step frames 10 wide and a blank frame 38 wide, it gives 10 * 9 +
// 38 * 3 + 6 * 8 = 252.
int TreatmentArchManager::GetTimelineWidth() const {
    const int T = GetTotalSteps();
    const int n = rebuildNodeCount;
    int wf = 0;
    if (!stageActors.empty()) {
        const TimelineImage& im = stageActors[0]->normal;
        wf = int(im.XMax()) - int(im.XMin());
    }
    const TimelineImage& b = blankFrame->GetImage();
    const int wb = int(b.XMax()) - int(b.XMin());
    return wf * (T - n + 2) + wb * n + 6 * (T - n + 1);
}

// ---- showing -----------------------------------------------------------------

void TreatmentArchManager::SetVisible(bool show, bool clear) {
    // Clearing applies when hiding; with show set, clear is ignored. The arch's interval settings
    // live in stepArrInfos, outside the node list, so they are reset separately.
    if (!show && clear) {
        ClearNodes();
        if (stepArrInfos != nullptr) stepArrInfos->ResetIntervalSettings(arch);
    }
    // With nodes present, the loop at the end reaches the blank frame through the chain. An empty
    // chain does not lead to it, so it is set here.
    if (firstNode == nullptr) blankFrame->SetVisible(show);
    archLabel->SetVisible(show);
    for (auto& frame : stageActors) {
        if (!frame->IsInUse()) continue;
        if (show)
            frame->SetSelected(false);
        else
            frame->Hide();
    }
    visible = show;
    for (TreatmentNodeActor* e = firstNode; e != nullptr; e = e->GetNext()) e->SetVisible(show);
}

void TreatmentArchManager::UnhighlightNodes() {
    if (firstNode == nullptr || !nodeList) return;
    for (TreatmentNodeActor* e = firstNode; e != nullptr && e != blankFrame.get(); e = e->GetNext())
        e->Unhighlight();
}

void TreatmentArchManager::ShowStep(DentalArchAssembly* archModel, int step, int slot) {
    if (!nodeList) return;
    const int T = nodeList->GetTotalSteps();
    if (T <= 0) return;  // nothing arranged: no interval to mark
    int interval = 0, local = 0;
    // The interval and local step that come back decide below whether a node or a step frame is
    // marked.
    nodeList->ApplyStepPoses(archModel, step, &interval, &local, slot);
    for (TreatmentNodeActor* e = firstNode; e != nullptr && e != blankFrame.get(); e = e->GetNext())
        e->Unhighlight();
    // Frames before step keep their state. Going forward one step at a time therefore leaves the
    // passed frames selected, and going back clears them from the new step on.
    for (int i = std::max(step, 0); i < T && i < int(stageActors.size()); ++i)
        if (stageActors[i]->IsInUse()) stageActors[i]->SetSelected(false);
    // A step out of range has still gone to ApplyStepPoses and cleared the node highlights; it
    // just marks nothing. T itself is in range and stands for the last node.
    if (step > T || step < 0) return;
    // Local step 0 falls on the node that opens the interval. Between nodes the step number is the
    // frame's index, because SetPosition passes over the frames of the nodes.
    if (local == 0) {
        if (TreatmentNodeActor* n = GetNodeAt(interval)) n->SetHighlighted(true);
    } else if (step == T) {
        if (TreatmentNodeActor* n = GetNodeAt(nodeCount - 1)) n->SetHighlighted(true);
    } else if (step < int(stageActors.size())) {
        stageActors[step]->SetSelected(true);
    }
}

// ---- queries -----------------------------------------------------------------

TreatmentNodeActor* TreatmentArchManager::GetNodeAt(int index) const {
    // The index counts from 0, while GetNodePosition counts from 1. An index past the end gives
    // the last node and a negative one the first; null comes back for an empty plan alone.
    TreatmentNodeActor* e = firstNode;
    if (e == nullptr) return nullptr;
    for (int i = 0; i < index && e->GetNext() != nullptr && e->GetNext() != blankFrame.get(); ++i) e = e->GetNext();
    return e;
}

int TreatmentArchManager::GetNodePosition(const TreatmentNodeActor* node) const {
    int p = 1;
    for (TreatmentNodeActor* e = firstNode; e != nullptr && e != blankFrame.get(); e = e->GetNext(), ++p)
        if (e == node) return p;
    // Zero means the node is not in the chain; the blank frame gives zero too.
    return 0;
}

TreatmentNodeActor* TreatmentArchManager::PickNode(float wx, float wy) const {
    if (firstNode == nullptr || !IsInTimeline(wx, wy)) return nullptr;
    for (TreatmentNodeActor* e = firstNode; e != nullptr && e != blankFrame.get(); e = e->GetNext())
        if (e->HitTest(wx, wy)) return e;
    return nullptr;
}

bool TreatmentArchManager::HasNodeWithId(int id) const {
    for (TreatmentNodeActor* e = firstNode; e != nullptr && e != blankFrame.get(); e = e->GetNext())
        if (e->GetId() == id) return true;
    return false;
}

bool TreatmentArchManager::IsPoseSetNew(const BookmarkRecord& record) const {
    for (TreatmentNodeActor* e = firstNode; e != nullptr && e != blankFrame.get(); e = e->GetNext())
        if (e->MatchesBookmark(record)) return false;
    return true;
}

// ---- plan file ---------------------------------------------------------------

bool TreatmentArchManager::WritePlanFile(const std::string& folder, const std::string& name,
                                         const std::string& programVersion, const std::string& attachmentBlock) {
    // A node list exists after a rebuild or after reading a plan. Without one this returns false
    // and shows no message.
    if (firstNode == nullptr || !nodeList || stepArrInfos == nullptr) return false;
    // The pointers are borrowed from the nodes, so the chain must not change before the plan is
    // encoded.
    std::vector<const TreatmentNodePoses*> poses;
    for (TreatmentNodeActor* e = firstNode; e != nullptr && e != blankFrame.get(); e = e->GetNext())
        poses.push_back(e->GetPoses());
    const std::string bytes =
        EncodePlanFile(programVersion, stepArrInfos->GetStepLimitVersion(), arch, nodeList->GetIntervals(), poses) +
        attachmentBlock;
    std::string error;
    if (!WritePlanBytes(folder, name, bytes, &error)) {
        AppMessageBox("The treatment plan could not be saved: " + error, MB_OK);
        return false;
    }
    // Reached after a successful write, so a failed save still counts as unsaved.
    unsaved = false;
    return true;
}

void TreatmentArchManager::ReadPlanFile(const PlanFileContents& plan, const TimelineImage& thumbnail) {
    if (stepArrInfos != nullptr) {
        const std::string& text = plan.stepLimitVersion;
        // from_chars leaves the value alone when the text is not a number, so such a version
        // counts as 0.
        float version = 0.0f;
        std::from_chars(text.data(), text.data() + text.size(), version);
        const float current = stepArrInfos->GetStepLimitVersion();
        // The tolerance absorbs float rounding. A mismatch warns the user, and the plan is loaded
        // all the same.
        if (std::fabs(version - current) > 0.001f) {
            char message[400];
            std::snprintf(message, sizeof message,
                          "还原环境不对,治疗方案生成VX程序为%s,步距信息文件版本为%s,原步距信息文件版本为%.2f",
                          plan.programVersion.c_str(), text.c_str(), current);
            AppMessageBox(message, MB_OK);
        }
    }
    // This also resets the unsaved mark. The loop below links the nodes itself instead of calling
    // AppendNode, which would set the mark again and record a drop, so a plan just read counts as
    // saved.
    ClearNodes();
    for (const auto& poses : plan.nodes) {
        TreatmentNodeActor* node = MakeNode(-1, thumbnail);
        node->GetPoses()->CopyFrom(*poses);
        blankFrame->InsertBefore(node);
        if (firstNode == nullptr) firstNode = node;
        ++nodeCount;
    }
    nodeList = std::make_unique<TreatmentNodeList>();
    nodeList->SetArch(arch);
    nodeList->SetStepArrInfos(stepArrInfos);
    // Four nodes have three intervals, hence the count less one. The settings are in place now,
    // but the poses reach the list in RebuildSteps, which has to run before the plan has steps to
    // show.
    nodeList->SetIntervalSettings(int(plan.nodes.size()) - 1, plan.linearSteps, plan.angularSteps, plan.manualFlags);
}
