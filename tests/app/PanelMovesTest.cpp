// Selecting and moving teeth in the working panel on the sample case.
#include "app/IPanelOverlayTools.h"
#include "scene/ToolButtonIds.h"
#include "support/CaseTestAccess.h"
#include "collision/CollMouthType.h"
#include "core/MotionTransform.h"
#include "core/ToothLocalFrame.h"
#include "model/DistanceMeasureTool.h"
#include "model/JawAssembly.h"
#include "model/JawBone.h"
#include "model/JawBoneLibrary.h"
#include "model/ToothRoot.h"
#include "scene/MoveInfoAssembly.h"
#include "scene/ImageButton.h"
#include "scene/OverlayRenderer.h"
#include "scene/RotateHandleOverlay.h"
#include "scene/SelectedToothRenderer.h"
#include "scene/vtkMyTextActor.h"
#include "support/CollectionStub.h"
#include "tests/app/PanelFixture.h"

#include <vtkMatrix4x4.h>
#include <vtkPoints.h>
#include <vtkPolyData.h>
#include <vtkPolyDataMapper.h>
#include <vtkSphereSource.h>
#include <vtkTransform.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <tuple>
#include <vector>

namespace {

using fixtures::OpenPanel;

// Every crown point where the actor's pose puts it.
std::vector<Vector3d> PosedPoints(ToothActor* tooth) {
    // Each point is multiplied with a fourth coordinate of 1, so the matrix's translation applies
    // as well as its rotation. The results are copies, which lets a caller keep the points from
    // before a move and compare them afterwards.
    vtkMatrix4x4* m = tooth->GetMatrix();
    std::vector<Vector3d> out;
    vtkPoints* points = tooth->GetMeshPoints();
    for (vtkIdType i = 0; i < points->GetNumberOfPoints(); ++i) {
        double p[4] = {0, 0, 0, 1}, q[4];
        points->GetPoint(i, p);
        m->MultiplyPoint(p, q);
        out.emplace_back(q[0], q[1], q[2]);
    }
    return out;
}

// Returns the largest absolute difference between matching elements. A result of exactly 0.0 means
// the matrices are equal, which the tests use to show that a pose was not touched at all.
double MaxMatrixDifference(vtkMatrix4x4* a, vtkMatrix4x4* b) {
    double d = 0;
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j) d = std::max(d, std::fabs(a->GetElement(i, j) - b->GetElement(i, j)));
    return d;
}

// The overlay's jaw bones, with a hinge axis from the case's LinkingAxis.txt.
JawBone* LoadJawBones(CDisplayPanel& panel, const std::string& caseFolder, const char* axis) {
    // Gives null when the overlay's tool is not a JawBoneLibrary, so callers check the result
    // before using it.
    auto* library = dynamic_cast<JawBoneLibrary*>(panel.GetOverlayRenderer()->GetJawBoneTool());
    if (!library) return nullptr;
    std::filesystem::create_directories(caseFolder + "/Working Folder/JawBone");
    // The stream is a temporary that closes at the end of this statement, so the file is complete
    // before Load reads it. A second call on the same case overwrites the earlier axis.
    std::ofstream(caseFolder + "/Working Folder/JawBone/LinkingAxis.txt") << axis;
    library->SetCase(&panel.GetCase());
    library->Load();
    return library->GetJawBone();
}

// A crown's first mesh point, in its mesh's coordinates.
void FirstMeshPoint(ToothActor* tooth, float out[3]) {
    double p[3];
    tooth->GetMeshPoints()->GetPoint(0, p);
    for (int i = 0; i < 3; ++i) out[i] = float(p[i]);
}

// This is the centre of the actor's bounds in the scene, not a mesh point. It is copied out
// because VTK hands back a pointer to storage that a later call fills again.
Vector3d ScenePoint(ToothActor* tooth) {
    const double* p = tooth->GetCenter();
    return Vector3d(p[0], p[1], p[2]);
}

using PanelMoves = OpenPanel;

TEST_F(PanelMoves, ScriptedStepsOfTooth5MoveTheCrownAndRecordTheirValues) {
    ToothActor* tooth = Tooth(5);
    ASSERT_NE(tooth, nullptr);
    panel.CaseWindow().SelectTooth(tooth);
    ASSERT_EQ(panel.CaseWindow().GetSelectedTooth(), tooth);
    ASSERT_DOUBLE_EQ(panel.CaseWindow().GetTranslationStep(), 0.2);
    ASSERT_DOUBLE_EQ(panel.CaseWindow().GetRotationStep(), 1.0);

    const std::vector<Vector3d> before = PosedPoints(tooth);
    Vector3d x = tooth->GetFrame(2)->GetXAxis();
    // The frame's axis is given in the jaw's coordinates, while PosedPoints are in the scene, so
    // the axis is carried through the jaw's transform and made unit length before it is scaled.
    x = tooth->GetJawAssembly()->TransformVector(x);
    x.Normalize();
    panel.TranslatePlusX(0);
    panel.TranslatePlusX(0);
    const std::vector<Vector3d> after = PosedPoints(tooth);
    ASSERT_EQ(before.size(), after.size());
    // Two steps of 0.2 must shift every crown point by 0.4 along the axis. Checking all points,
    // not just one, also shows that the crown did not turn.
    for (size_t i = 0; i < before.size(); ++i) {
        EXPECT_NEAR(after[i].x - before[i].x, 0.4 * x.x, 1e-4) << i;
        EXPECT_NEAR(after[i].y - before[i].y, 0.4 * x.y, 1e-4) << i;
        EXPECT_NEAR(after[i].z - before[i].z, 0.4 * x.z, 1e-4) << i;
    }
    MotionTransform* motion = tooth->GetMotionTransform();
    // The recorded value counts along the frame's own axis, so it is 0.4 in x whichever way that
    // axis points in the scene.
    EXPECT_NEAR(motion->GetTranslation().x, 0.4, 1e-6);

    panel.RotateMinusZ(0);
    EXPECT_NEAR(motion->GetRotation().z, -1.0, 1e-6);
    // The new step applies from the next command on: the turn about X records 2.5, where the turn
    // before it recorded one degree.
    panel.SetRotationStep(2.5);
    panel.RotatePlusX(0);
    EXPECT_NEAR(motion->GetRotation().x, 2.5, 1e-6);
    EXPECT_TRUE(arch->IsToothMoved(5));
}

TEST_F(PanelMoves, TheActorsStepwisePoseStaysOnItsDerivedPose) {
    ToothActor* tooth = Tooth(5);
    panel.CaseWindow().SelectTooth(tooth);
    panel.SetRotationStep(3.0);
    panel.SetTranslationStep(0.3);
    using Command = void (CDisplayPanel::*)(int, int);
    const Command commands[] = {&CDisplayPanel::TranslatePlusX, &CDisplayPanel::RotatePlusZ,
                                &CDisplayPanel::TranslateMinusY, &CDisplayPanel::RotateMinusX,
                                &CDisplayPanel::TranslatePlusZ, &CDisplayPanel::RotatePlusY,
                                &CDisplayPanel::TranslateMinusX};
    // Since 3 and 7 share no factor, any seven turns in a row use all seven commands, in the order
    // 0, 3, 6, 2, 5, 1, 4. Even turns go to target 13 and odd ones to target 0, so both ways of
    // moving the tooth are mixed over the hundred steps.
    for (int i = 0; i < 100; ++i) (panel.*commands[(i * 3) % 7])(i % 2 ? 0 : 13, 1);
    vtkNew<vtkMatrix4x4> stepped;
    // A deep copy is needed because the actor's matrix is rewritten by the pose update that
    // follows.
    stepped->DeepCopy(tooth->GetMatrix());
    // Derives the pose anew from the tooth's stored state. What then differs from the copy is the
    // rounding gathered over the hundred steps.
    tooth->UpdatePropPose();
    // 1e-4 mm over the crown's extent: the matrices agree to well within it.
    EXPECT_LT(MaxMatrixDifference(stepped, tooth->GetMatrix()), 1e-5);
}

TEST_F(PanelMoves, FrameTargetMovesTheMoveFrameAndItsCentreNotTheTooth) {
    ToothActor* tooth = Tooth(5);
    panel.CaseWindow().SelectTooth(tooth);
    // The rest of the test looks at frame 2, so it only means something if that is the frame the
    // panel is moving.
    ASSERT_EQ(PanelTestAccess::ActiveFrameIndex(panel), 2);
    ToothLocalFrame* frame = tooth->GetFrame(2);
    // These are copies taken before the command, because frame points at the live object whose
    // HomePoint is about to change.
    const Vector3d origin = frame->HomePoint, x = frame->GetXAxis();
    vtkNew<vtkMatrix4x4> pose;
    pose->DeepCopy(tooth->GetMatrix());
    panel.TranslatePlusX(3);
    const Vector3d moved = frame->HomePoint;
    EXPECT_NEAR(moved.x - origin.x, 0.2 * x.x, 1e-5);
    EXPECT_NEAR(moved.y - origin.y, 0.2 * x.y, 1e-5);
    EXPECT_NEAR(moved.z - origin.z, 0.2 * x.z, 1e-5);
    // The centre of rotation has to follow the frame, or later turns would still pivot about the
    // old point.
    EXPECT_NEAR(tooth->GetRotateCenter()[0], moved.x, 1e-4);
    EXPECT_NEAR(tooth->GetRotateCenter()[1], moved.y, 1e-4);
    EXPECT_NEAR(tooth->GetRotateCenter()[2], moved.z, 1e-4);
    // The comparison is exact because the tooth's pose must not be rewritten at all, not merely
    // end up close to where it was.
    EXPECT_EQ(MaxMatrixDifference(pose, tooth->GetMatrix()), 0.0);
    EXPECT_EQ(tooth->GetMotionTransform()->GetTranslation().x, 0.0f);
}

TEST_F(PanelMoves, WholeArchMovesRecordNoMotionValues) {
    JawAssembly* upper = arch->UpperJaw;
    const Vector3d before = ScenePoint(Tooth(5));
    // Target 12 moves the upper jaw as a whole. The teeth are carried along in the scene, while
    // the jaw's recorded translation and rotation stay at zero, so the effect has to be measured
    // on a tooth's position.
    panel.TranslatePlusX(12);
    panel.RotatePlusZ(12);
    EXPECT_EQ(upper->GetMotion()->GetTranslation().x, 0.0f);
    EXPECT_EQ(upper->GetMotion()->GetRotation().z, 0.0f);
    const Vector3d after = ScenePoint(Tooth(5));
    // The sum of the three absolute differences is never less than the distance moved, and the
    // threshold is half of the usual 0.2 step.
    EXPECT_GT(std::fabs(after.x - before.x) + std::fabs(after.y - before.y) + std::fabs(after.z - before.z), 0.1);
}

TEST_F(PanelMoves, HingeTargetsTurnTheArchesOppositeWaysAndNotWithoutAnAxis) {
    // Without a hinge axis nothing turns.
    JawBone* bones = LoadJawBones(panel, user / "case", "");
    ASSERT_NE(bones, nullptr);
    ASSERT_FALSE(bones->HasAxis());
    vtkNew<vtkMatrix4x4> still;
    // The matrix is copied because GetMatrix gives access to the live one, which would be compared
    // with itself otherwise.
    still->DeepCopy(arch->UpperJaw->GetMotion()->GetMatrix());
    panel.RotatePlusX(6);
    EXPECT_EQ(MaxMatrixDifference(still, arch->UpperJaw->GetMotion()->GetMatrix()), 0.0);

    // The two points differ only in x, so the hinge runs parallel to the X axis. That is why the
    // checks below can look at the X component of the turning axis alone.
    bones = LoadJawBones(panel, user / "case", "-50 -40 10\n50 -40 10\n");
    ASSERT_TRUE(bones->HasAxis());
    // Target 6 turns the upper arch about the hinge and target 7 the lower one, each by one
    // rotation step.
    panel.RotatePlusX(6);
    panel.RotatePlusX(7);
    double upper[4], lower[4];
    // VTK fills in the angle in degrees first and then the axis. Both arches report an angle of 1,
    // and the opposite directions show in the sign of the axis: if the upper has 1 in x, the lower
    // has -1.
    arch->UpperJaw->GetMotion()->GetOrientationWXYZ(upper);
    arch->LowerJaw->GetMotion()->GetOrientationWXYZ(lower);
    EXPECT_NEAR(upper[0], 1.0, 1e-6);
    EXPECT_NEAR(lower[0], 1.0, 1e-6);
    EXPECT_NEAR(upper[1], -lower[1], 1e-6);
    // Only the size is checked, since either arch may be the one with the negative axis as long as
    // they differ.
    EXPECT_NEAR(std::fabs(upper[1]), 1.0, 1e-6);
    // The turn reaches the jaw's matrix but is not recorded as a motion value.
    EXPECT_EQ(arch->UpperJaw->GetMotion()->GetRotation().x, 0.0f);
}

TEST_F(PanelMoves, RootTurnsOppositeWaysForPlusAndMinus) {
    ToothActor* tooth = Tooth(5);
    panel.CaseWindow().SelectTooth(tooth);
    ToothRoot* root = arch->GetRootAssembly()->GetRoot(5);
    vtkNew<vtkSphereSource> sphere;
    // The root is given a small mesh of its own near the tooth's frame, so the test does not
    // depend on root data in the case.
    sphere->SetCenter(tooth->GetFrame(0)->HomePoint.x, tooth->GetFrame(0)->HomePoint.y, 0);
    sphere->Update();
    root->SetMesh(sphere->GetOutput());

    panel.RotatePlusX(11);
    vtkNew<vtkMatrix4x4> plus;
    // Copied before the next turns, since they change the same transform.
    plus->DeepCopy(root->GetUserTransform()->GetMatrix());
    // The first turn back cancels the plus step and the second goes one step beyond the start: 1 -
    // 1 - 1 = -1.
    panel.RotateMinusX(11);
    panel.RotateMinusX(11);
    vtkMatrix4x4* minus = root->GetUserTransform()->GetMatrix();
    // One step each way: the turns are each other's inverse and not the same.
    double largest = 0;
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j) {
            // The inverse of a rotation is its transpose, so element (i, j) of one must equal
            // element (j, i) of the other. Only the upper 3 by 3 part is compared, because the
            // translation column does not follow that rule.
            EXPECT_NEAR(plus->GetElement(i, j), minus->GetElement(j, i), 1e-9);
            largest = std::max(largest, std::fabs(plus->GetElement(i, j) - minus->GetElement(i, j)));
        }
    // A root that never turned would give two identity matrices and pass the check above. With one
    // degree each way, the turns differ by up to 2 * sin(1°), about 0.035, and by at least 0.02 in
    // some element whatever the axis, so 0.01 separates the cases.
    EXPECT_GT(largest, 0.01);
    // Nothing else moves.
    EXPECT_EQ(tooth->GetMotionTransform()->GetRotation().x, 0.0f);
}

TEST_F(PanelMoves, WithoutASelectedToothNothingMovesButTheDistanceIsRefreshed) {
    DistanceMeasureTool& distance = panel.GetDistanceTool();
    distance.SetActive(true);
    float a[3], b[3];
    FirstMeshPoint(Tooth(8), a);
    FirstMeshPoint(Tooth(9), b);
    ASSERT_TRUE(distance.AddPoint(a, Tooth(8)));
    ASSERT_TRUE(distance.AddPoint(b, Tooth(9)));
    const double measured = distance.GetDistance();
    ASSERT_GT(measured, 0.0);

    // Tooth 8 moves by itself; the next move command, with no tooth to move,
    // shows the distance again. (Two millimetres up would leave these two
    // points, whose gum-line heights differ by one, just as far apart.)
    Tooth(8)->GetMotionTransform()->Translate(0, 0, 4.0, 2, 4.0);
    Tooth(8)->UpdatePropPose();
    std::map<int, Vector3f> before;
    // Slots without a tooth are skipped, so the later loop only looks up teeth that exist.
    for (int n = 0; n < 40; ++n)
        if (ToothActor* t = Tooth(n)) before[n] = t->GetMotionTransform()->GetTranslation();
    // Reset right before the command, so the single render counted below belongs to it alone.
    renderCount = 0;
    panel.TranslatePlusX(0);
    // Comparing x is enough, since the command could only have moved a tooth along its X axis.
    for (auto& [n, t] : before) EXPECT_EQ(Tooth(n)->GetMotionTransform()->GetTranslation().x, t.x) << n;
    EXPECT_TRUE(distance.IsDistanceShown());
    EXPECT_GT(std::fabs(distance.GetDistance() - measured), 0.1);
    EXPECT_EQ(renderCount, 1);
}

TEST_F(PanelMoves, MovingACentralIncisorRefreshesOverjetAndOverbiteShown) {
    MoveInfoAssembly* readout = panel.GetOverlayRenderer()->GetMoveInfo();
    ASSERT_NE(readout, nullptr);
    // A value no measurement of the sample would give, written straight into the arch. As long as
    // it is still there, nothing has computed the overjet again.
    arch->Overjet = 123.0f;
    panel.CaseWindow().SelectTooth(Tooth(3));
    panel.TranslatePlusY(0);
    EXPECT_EQ(arch->GetOverjet(), 123.0f);
    // Moving tooth 3 puts the stored value on the readout but does not measure again. Moving tooth
    // 8, a central incisor, replaces both the value and the text.
    EXPECT_STREQ(readout->GetText(21)->GetInput(), "123.00 mm");

    panel.CaseWindow().SelectTooth(Tooth(8));
    panel.TranslatePlusY(0);
    EXPECT_NE(arch->GetOverjet(), 123.0f);
    EXPECT_STRNE(readout->GetText(21)->GetInput(), "123.00 mm");
}

TEST_F(PanelMoves, AMoveRetestsOnlyTheMovedToothsPairsAndDrawsOnce) {
    panel.ToggleIntraArchCollisions();
    panel.ToggleInterArchCollisions();
    ASSERT_EQ(PanelTestAccess::IsIntraArchCollisionShown(panel), 1);
    ASSERT_EQ(PanelTestAccess::IsInterArchCollisionShown(panel), 1);
    panel.CaseWindow().SelectTooth(Tooth(5));
    // Maps each pair of teeth to its depth, so that the records before and after a move can be
    // matched by pair whatever order the engine keeps them in.
    auto records = [&] {
        std::map<std::pair<int, int>, float> out;
        for (const CollPairType& r : arch->GetCollisionEngine()->getPairs()) out[{r.toothA, r.toothB}] = r.depth;
        return out;
    };
    const auto before = records();
    renderCount = 0;
    panel.TranslatePlusX(0);
    EXPECT_EQ(renderCount, 1);
    const auto after = records();
    int changed = 0;
    for (auto& [pair, depth] : after) {
        auto it = before.find(pair);
        // A pair counts as changed when it is new or its depth differs, and each such pair must
        // include tooth 5. A pair that is gone after the move is not looked at here.
        if (it != before.end() && it->second == depth) continue;
        ++changed;
        EXPECT_TRUE(pair.first == 5 || pair.second == 5) << pair.first << "-" << pair.second;
    }
    // Without this the loop would also pass if the move had tested nothing.
    EXPECT_GT(changed, 0);
    renderCount = 0;
    // Target 3 moves the frame and not the tooth, and this too must draw exactly once.
    panel.RotatePlusZ(3);
    EXPECT_EQ(renderCount, 1);
}

TEST_F(PanelMoves, CollisionButtonsSwitchTheDisplaysThroughTheDispatcher) {
    ImageButton button;
    button.SetId(toolbutton::kIntraArchCollisions);
    // The dispatcher goes by the button's id, so one button with a changing id can stand for both
    // switches. Pressing the same one twice brings its display back to off.
    panel.OnToolButton(&button);
    EXPECT_EQ(PanelTestAccess::IsIntraArchCollisionShown(panel), 1);
    panel.OnToolButton(&button);
    EXPECT_EQ(PanelTestAccess::IsIntraArchCollisionShown(panel), 0);
    button.SetId(toolbutton::kInterArchCollisions);
    panel.OnToolButton(&button);
    EXPECT_EQ(PanelTestAccess::IsInterArchCollisionShown(panel), 1);
}

TEST_F(PanelMoves, RotateHandleButtonsTurnTheSelectedToothAboutTheHandlesAxis) {
    panel.CaseWindow().SelectTooth(Tooth(5));
    ImageButton button;
    button.SetId(toolbutton::kNextAxis);
    panel.OnToolButton(&button);  // the next axis
    // Read from the handles after stepping, so the test holds whichever axis comes next.
    const int axis = panel.GetOverlayRenderer()->GetRotateHandles()->GetSelectedAxis();
    button.SetId(toolbutton::kTurnOn);
    panel.OnToolButton(&button);
    const Vector3f r = Tooth(5)->GetMotionTransform()->GetRotation();
    EXPECT_NEAR((axis == 0 ? r.x : axis == 1 ? r.y : r.z), 1.0, 1e-6);
    // The tooth stands at 1 degree, and two turns back take it through 0 to -1. One turn alone
    // would only show that it returned to the start.
    button.SetId(toolbutton::kTurnBack);
    panel.OnToolButton(&button);
    panel.OnToolButton(&button);
    const Vector3f back = Tooth(5)->GetMotionTransform()->GetRotation();
    EXPECT_NEAR((axis == 0 ? back.x : axis == 1 ? back.y : back.z), -1.0, 1e-6);
}

// ---- extraction --------------------------------------------------------------------

using PanelExtraction = OpenPanel;

TEST_F(PanelExtraction, ExtractingTooth8UpdatesTheOverjetShown) {
    panel.CaseWindow().SelectTooth(Tooth(5));
    MoveInfoAssembly* readout = panel.GetOverlayRenderer()->GetMoveInfo();
    // The sample's 8 and 9 measure alike: set back half a millimetre (its Y
    // points lingually), 8 alone gives the overjet.
    Tooth(8)->GetMotionTransform()->Translate(0, 0.5, 0, 1, 0.5);
    Tooth(8)->UpdatePropPose();
    // Measured again here because the tooth was moved behind the panel's back, and the comparison
    // needs the overjet with tooth 8 still in place.
    arch->ComputeOverjetOverbite();
    const float overjet = arch->GetOverjet();
    Tooth(8)->SetExtracted(true);
    // Setting the flag only marks the tooth. The commit for its jaw is what brings the overjet and
    // the readout up to date.
    arch->CommitExtractions(0);
    EXPECT_NE(arch->GetOverjet(), overjet);
    // The readout shows dashes when the arch has no overjet to give, and two decimals with the
    // unit otherwise, so the expected text is built the same way.
    char expected[32] = "--";
    if (arch->GetOverjet() != DentalArchAssembly::kNoMeasure)
        std::snprintf(expected, sizeof expected, "%.2f mm", double(arch->GetOverjet()));
    EXPECT_STREQ(readout->GetText(21)->GetInput(), expected);
    // Extracting one tooth must not disturb the selection of another.
    EXPECT_EQ(panel.CaseWindow().GetSelectedTooth(), Tooth(5));
}

TEST_F(PanelExtraction, ExtractingTheSelectedToothDeselectsIt) {
    panel.CaseWindow().SelectTooth(Tooth(6));
    Tooth(6)->SetExtracted(true);
    arch->CommitExtractions(0);
    EXPECT_EQ(panel.CaseWindow().GetSelectedTooth(), nullptr);
    EXPECT_FALSE(panel.GetSelectedToothRenderer()->IsVisible());
    // The engine may still list pairs with tooth 6, but none of them may report any depth for it.
    for (const CollPairType& r : arch->GetCollisionEngine()->getPairs()) EXPECT_EQ(r.depthFor(6), 0.0f);
}

TEST_F(PanelExtraction, RestoringAToothOfAHiddenJawLeavesItsRootHidden) {
    ToothRootAssembly* roots = arch->GetRootAssembly();
    roots->HasRoots[20] = true;
    roots->GetRoot(20)->SetVisible(false);
    Tooth(20)->SetExtracted(true);
    // The extraction is committed while the jaw is still shown, so the restore below starts from a
    // finished extraction with only the jaw's visibility changed.
    arch->CommitExtractions(1);
    arch->ShowLowerJaw(false);
    panel.RestoreExtractedTooth(Tooth(20));
    EXPECT_FALSE(Tooth(20)->IsExtracted());
    // The tooth is back in the arch, yet its root stays hidden because its jaw is not shown.
    // Bringing it back must not select it either.
    EXPECT_FALSE(roots->GetRoot(20)->GetVisibility());
    EXPECT_EQ(panel.CaseWindow().GetSelectedTooth(), nullptr);
    EXPECT_EQ(arch->GetExtractionState(20), 0);
}

// ---- the order of later parts' steps ---------------------------------------------------

struct CallLog {
    // The recorders in a test hold a reference to the same log, so the order of entries is the
    // order of calls across the parts and not just within one of them.
    std::vector<std::string> calls;
};

// The entries keep the jaw and the count, and for tooth states also the first pair as slot/state:
// "gum states 0 1 7/1" means jaw 0, one pair, slot 7 in state 1. SetToothStates reads pairs[0]
// without looking at count, so it needs at least one pair.
class RecordingGum : public IGingivaSurface {
public:
    explicit RecordingGum(CallLog& log) : log(log) {}
    void MarkTeethChanged(int jaw, const int*, int count) override {
        log.calls.push_back("gum changed " + std::to_string(jaw) + " " + std::to_string(count));
    }
    void SetToothStates(int jaw, const SlotState* pairs, int count) override {
        log.calls.push_back("gum states " + std::to_string(jaw) + " " + std::to_string(count) + " " +
                            std::to_string(pairs[0].slot) + "/" + std::to_string(pairs[0].state));
    }
    CallLog& log;
};

class RecordingBiteCheck : public IBiteCheck {
public:
    explicit RecordingBiteCheck(CallLog& log) : log(log) {}
    void SetCase(PlanningCase*) override {}
    void LoadPlaneMesh(const std::string&) override {}
    void TakeJawMeshes(DentalArchAssembly*) override {}
    void SwitchOff() override {}
    void SetVisible(bool) override {}
    // Answers that it is active although nothing switched it on, so the panel has a running check
    // to refresh after a move.
    bool IsActive() override { return true; }
    void UpdateJawMeshes() override { log.calls.push_back("bite check meshes"); }
    CallLog& log;
};

// Only the two calls whose order matters here are recorded; the rest of the interface comes from
// CollectionStub.
class RecordingCollection : public CollectionStub {
public:
    explicit RecordingCollection(CallLog& log) : log(log) {}
    void FollowTooth(int slot) override { log.calls.push_back("items follow " + std::to_string(slot)); }
    void ShowToothItems(int slot, bool show) override {
        log.calls.push_back("items " + std::to_string(slot) + (show ? " shown" : " hidden"));
    }
    CallLog& log;
};

using PanelStepOrder = OpenPanel;

TEST_F(PanelStepOrder, AToothMoveRefreshesItsItemsThenTheGumThenTheBiteCheck) {
    CallLog log;
    panel.GetCase().SetDataVersion(3.0f);
    CaseTestAccess::SetAttachments(panel.GetCase(), std::make_unique<RecordingCollection>(log));
    CaseTestAccess::SetGum(panel.GetCase(), std::make_unique<RecordingGum>(log));
    CaseTestAccess::SetBiteCheck(panel.GetCase(), std::make_unique<RecordingBiteCheck>(log));
    panel.CaseWindow().SelectTooth(Tooth(5));
    panel.TranslatePlusX(0);
    // Tooth 5 is in the upper jaw, so the gum is told of jaw 0 with one changed tooth. Comparing
    // the whole list also shows that no part is refreshed twice.
    EXPECT_EQ(log.calls, (std::vector<std::string>{"items follow 5", "gum changed 0 1", "bite check meshes"}));
}

TEST_F(PanelStepOrder, ExtractionHidesItemsBeforeTheGumTakesTheStates) {
    CallLog log;
    panel.GetCase().SetDataVersion(3.0f);
    CaseTestAccess::SetAttachments(panel.GetCase(), std::make_unique<RecordingCollection>(log));
    CaseTestAccess::SetGum(panel.GetCase(), std::make_unique<RecordingGum>(log));
    // The tooth is taken out and put back with a commit after each, so both directions are
    // recorded. In each the items come first, and the gum then gets state 1 for the extraction and
    // state 2 for the return.
    Tooth(7)->SetExtracted(true);
    arch->CommitExtractions(0);
    Tooth(7)->SetExtracted(false);
    arch->CommitExtractions(0);
    EXPECT_EQ(log.calls, (std::vector<std::string>{"items 7 hidden", "gum states 0 1 7/1", "items 7 shown",
                                                   "gum states 0 1 7/2"}));
}

}  // namespace

// The held direction stays -1 whatever the handles turn, and -1 is a set
// sense flag: the held turn goes the positive way about the handles' axis.
TEST_F(PanelMoves, TheHeldTurnGoesThePositiveWayAboutTheHandlesAxisWhateverTheyTurned) {
    panel.CaseWindow().SelectTooth(Tooth(5));
    RotateHandleOverlay* handles = panel.GetOverlayRenderer()->GetRotateHandles();
    // Reads the rotation afresh on each call, so the same helper can be used between turns.
    auto angleAbout = [&](int axis) {
        const Vector3f r = Tooth(5)->GetMotionTransform()->GetRotation();
        return axis == 0 ? r.x : axis == 1 ? r.y : r.z;
    };
    const int first = handles->GetSelectedAxis();
    panel.TurnSelectedAsHeld();
    EXPECT_NEAR(angleAbout(first), 1.0, 1e-6);

    // Two turns back through the handles; the held one still goes forward.
    ImageButton button;
    button.SetId(toolbutton::kTurnBack);
    panel.OnToolButton(&button);
    panel.OnToolButton(&button);
    EXPECT_NEAR(angleAbout(first), -1.0, 1e-6);
    EXPECT_EQ(handles->GetHeldDirection(), -1);
    // The tooth stood at 1 after the first held turn, and two turns back brought it to -1, so one
    // step forward ends at 0. A held turn that followed the handles' last direction would end at
    // -2.
    panel.TurnSelectedAsHeld();
    EXPECT_NEAR(angleAbout(first), 0.0, 1e-6);

    button.SetId(toolbutton::kNextAxis);
    panel.OnToolButton(&button);
    const int second = handles->GetSelectedAxis();
    // If the axis had not changed, the two checks below would ask one angle to be both 1 and 0.
    ASSERT_NE(second, first);
    panel.TurnSelectedAsHeld();
    EXPECT_NEAR(angleAbout(second), 1.0, 1e-6);
    // The turn about the second axis must leave the first at 0, where the earlier steps brought
    // it.
    EXPECT_NEAR(angleAbout(first), 0.0, 1e-6);
    EXPECT_EQ(handles->GetHeldDirection(), -1);
}
