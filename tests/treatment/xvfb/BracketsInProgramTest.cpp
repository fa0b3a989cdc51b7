// The bracket list and the bracket angle window on the working panel with
// the program's own parts: the one-of group choice, where a group's
// brackets stand, the distance gauge under the pointer, and one-degree
// corrections that place the brackets again.
#include "support/DentitionVariants.h"
#include "support/PanelCaseFixture.h"
#include "support/RealCase.h"
#include "support/StandingOnTooth.h"
#include "support/TurnAngle.h"
#include "support/TestFolder.h"

#include "app/CDisplayPanel.h"
#include "app/IPanelCaseParts.h"
#include "core/LinearTransformVectors.h"
#include "core/MotionTransform.h"
#include "core/ToothLocalFrame.h"
#include "model/AndrewsPlane.h"
#include "model/ClinicalCrownMajorAxis.h"
#include "model/DentalArchAssembly.h"
#include "model/JawAssembly.h"
#include "model/ToothDataFile.h"
#include "model/ToothActor.h"
#include "platform/fs.h"
#include "scene/CylinderActor.h"
#include "scene/SceneRenderer.h"
#include "scene/TextLabelFollower.h"
#include "tools/casetool/ArchBuilder.h"
#include "tools/casetool/CrownAxes.h"
#include "treatment/CDlgBracketAngleAdjust.h"
#include "treatment/CDlgBracketSelect.h"
#include "treatment/ToothButtonActor.h"
#include "treatment/ToothButtonCollection.h"
#include "treatment/TreatmentParts.h"


#include <gtest/gtest.h>

#include <QDialog>
#include <QPushButton>
#include <QTableWidget>
#include <QTest>

#include <vtkCell.h>
#include <vtkLinearTransform.h>
#include <vtkPolyData.h>
#include <vtkProperty.h>
#include <vtkTransform.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <optional>
#include <string>

namespace {

class BracketsInProgram : public PanelCase {
protected:
    // The sample above version 3.0 with crown axes, its groups `groups`
    // (empty: the program's default), opened.
    // With archData, the case's contacts too.
    void Open(const std::string& groups = {}, bool crownAxes = true, bool archData = false) {
        RegisterTreatmentParts(parts);
        Start(false);
        casePath = WriteSample("case");
        const std::filesystem::path dir = std::filesystem::path(casePath).parent_path();
        std::string error;
        if (archData) {
            ASSERT_TRUE(casetool::RebuildArchData(dir.string(), &error)) << error;
        }
        if (crownAxes) {
            ASSERT_TRUE(casetool::GenerateCrownAxes(dir.string(), &error)) << error;
        }
        if (!groups.empty()) TestFolder::WriteFile(dir / "Working Folder" / "BracketGroup.bgi", groups);
        panel->OpenCase(casePath);
        ASSERT_NE(panel->GetCase().Arch(), nullptr);
        chooser = dynamic_cast<CDlgBracketSelect*>(panel->CaseWindow().GetBracketSelectDialog());
        ASSERT_NE(chooser, nullptr);
        brackets = dynamic_cast<ToothButtonCollection*>(panel->GetCase().GetBracketCollection());
        ASSERT_NE(brackets, nullptr);
    }
    ToothActor* Tooth(int slot) { return panel->GetCase().Arch()->GetTooth(slot); }
    // Where a placement along the tooth's frame-0 Y through its crown-axis
    // plane point meets the crown.
    Vector3d Projection(int slot) {
        ToothActor* tooth = Tooth(slot);
        const Vector3d p = panel->GetCase().CrownAxes()->GetPlanePoint(slot);
        const Vector3d y = tooth->GetJawAssembly()->TransformVector(tooth->GetFrame(0)->GetYAxis());
        const double from[3] = {p.x, p.y, p.z}, along[3] = {y.x, y.y, y.z};
        double hit[3] = {0, 0, 0};
        EXPECT_GE(panel->CaseWindow().GetSceneRenderer()->ProjectPointAlongDirection(from, hit, tooth, along, false),
                  0);
        return Vector3d(hit[0], hit[1], hit[2]);
    }
    Vector3d PlacedAt(int slot) {
        ToothButtonActor* a = brackets->GetAttachment(slot, 0);
        EXPECT_NE(a, nullptr) << slot;
        return a ? TransformedPoint(Tooth(slot)->GetWorldTransformRef(false), a->GetPickPoint()) : Vector3d();
    }
    void Hover(ToothActor* tooth) {
        const double* c = tooth->GetCenter();
        double d[3];
        panel->CaseWindow().GetSceneRenderer()->WorldToDisplay(c[0], c[1], c[2], d);
        chooser->OnToothPicked(int(d[0] + 0.5), int(d[1] + 0.5));
    }

    std::string casePath;
    CDlgBracketSelect* chooser = nullptr;
    ToothButtonCollection* brackets = nullptr;
};

TEST_F(BracketsInProgram, ASecondRowUnchecksTheFirstAndTheCurrentTypeFollows) {
    Open("#Standard:\r\n0 8 0 0 90 0\r\n#Second:\r\n1 8 0 0 90 0\r\n");
    if (HasFatalFailure()) return;
    QTableWidget* list = chooser->GetGroupList();
    ASSERT_EQ(list->rowCount(), 2);
    EXPECT_EQ(list->item(1, 1)->text().toStdString(), "Second");
    EXPECT_EQ(list->item(0, 0)->checkState(), Qt::Checked);
    EXPECT_EQ(brackets->GetCurrentType(), 0);
    list->item(1, 0)->setCheckState(Qt::Checked);
    EXPECT_EQ(list->item(0, 0)->checkState(), Qt::Unchecked);
    EXPECT_EQ(chooser->GetSelectedGroup(), 1);
    EXPECT_EQ(brackets->GetCurrentType(), 1);
    list->item(1, 0)->setCheckState(Qt::Unchecked);
    EXPECT_EQ(chooser->GetSelectedGroup(), -1);
    EXPECT_EQ(brackets->GetCurrentType(), -1);
    // Nothing chosen: nothing placed; the brackets stay hidden, so no message.
    platform::Responder none{std::initializer_list<platform::Answer>{}};
    chooser->OnAdd();
    EXPECT_TRUE(none.Prompts().empty());
    EXPECT_FALSE(brackets->HasAttachment(8));
}

TEST_F(BracketsInProgram, AMolarsBracketStandsAtTheMolarPointAPremolarsAtTheProjection) {
    Open("#Two:\r\n2 3 0 0 90 0\r\n1 4 0 0 90 0\r\n");
    if (HasFatalFailure()) return;
    panel->GetCase().GetBracketGroupInfo()->GetAdjustment(3)[3] = 0.2f;
    // The attachment chooser's last row set the type too: the checked group counts.
    brackets->SetCurrentType(5);
    chooser->OnAdd();
    ASSERT_TRUE(brackets->HasAttachment(3));
    ASSERT_TRUE(brackets->HasAttachment(4));
    EXPECT_EQ(brackets->GetAttachment(3, 0)->GetType(), 2);
    EXPECT_FALSE(brackets->GetAttachment(3, 0)->GetVisibility()) << "newer data: placed hidden";
    EXPECT_LT((PlacedAt(4) - Projection(4)).Length(), 1e-3);

    ToothActor* three = Tooth(3);
    const Vector3d h = Projection(3);
    const Vector3d local = three->GetFrame(1)->WorldToLocalPoint(TransformedPoint(three->GetWorldTransformRef(true), h));
    const double s = std::clamp(three->GetMinYPoint().y - local.y, -0.5, 0.5) + 0.2;
    Vector3d x = TransformedVector(three->GetWorldTransformRef(false), three->GetFrame(1)->GetXAxis());
    x.Normalize();
    Vector3d b = Vector3d::Cross(x.Negate(), panel->GetCase().GetAndrewsPlane()->GetUpperNormal());
    b.Normalize();
    EXPECT_LT((PlacedAt(3) - (h + b * s)).Length(), 1e-3);
    EXPECT_GT(std::fabs(s), 0.0);
}

// Newer data: the bracket collection's kind says whether placed brackets
// are drawn. Kind 0 places them hidden and asks nothing when no group is
// chosen; kind 1 draws them on the jaws shown and asks for a group.
TEST_F(BracketsInProgram, TheBracketKindDecidesWhetherPlacedBracketsAreDrawn) {
    Open("#Both:\r\n0 8 0 0 90 0\r\n0 25 0 0 90 0\r\n");
    if (HasFatalFailure()) return;
    ASSERT_NE(Tooth(8), nullptr);
    ASSERT_NE(Tooth(25), nullptr);
    const struct {
        int kind;
        bool lowerJawShown;
        bool upperDrawn, lowerDrawn;
        std::size_t promptsWithoutGroup;
    } cases[] = {
        {0, true, false, false, 0},
        {0, false, false, false, 0},
        {1, true, true, true, 1},
        {1, false, true, false, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE("kind " + std::to_string(c.kind) + (c.lowerJawShown ? ", both jaws" : ", upper jaw only"));
        panel->CaseWindow().ShowJaw(0, true);
        panel->CaseWindow().ShowJaw(1, c.lowerJawShown);
        ASSERT_EQ(panel->GetCase().Arch()->IsLowerJawHidden(), !c.lowerJawShown);
        chooser->OnDelete();
        brackets->SetKind(c.kind);
        chooser->SelectFirstItem();
        chooser->OnAdd();
        ASSERT_TRUE(brackets->HasAttachment(8));
        ASSERT_TRUE(brackets->HasAttachment(25));
        EXPECT_EQ(brackets->GetAttachment(8, 0)->GetVisibility() != 0, c.upperDrawn);
        EXPECT_EQ(brackets->GetAttachment(25, 0)->GetVisibility() != 0, c.lowerDrawn);

        chooser->OnDelete();
        chooser->GetGroupList()->item(0, 0)->setCheckState(Qt::Unchecked);
        ASSERT_EQ(chooser->GetSelectedGroup(), -1);
        platform::Responder ok({platform::Answer::Id(IDOK)});
        chooser->OnAdd();
        EXPECT_EQ(ok.Prompts().size(), c.promptsWithoutGroup);
        EXPECT_FALSE(brackets->HasAttachment(8));
    }
}

// Levelling turns and moves the bracketed teeth onto the Andrews plane: a
// levelled tooth's bracket, pin and point marker keep their places on its
// crown, and the contacts are those of the levelled teeth.
TEST_F(BracketsInProgram, LevellingTakesWhatStandsOnALevelledToothAlong) {
    Open({}, true, true);
    if (HasFatalFailure()) return;
    chooser->OnAdd();
    ToothActor* eight = Tooth(8);
    ASSERT_TRUE(brackets->HasAttachment(8));
    standing::PutThingsOn(panel->GetCase(), eight, false);
    if (HasFatalFailure()) return;
    const standing::Standing was = standing::StandingOn(panel->GetCase(), eight, brackets);
    const double* c = eight->GetCenter();
    const Vector3d before(c[0], c[1], c[2]);
    const standing::Contacts contactsBefore = standing::ContactsShown(panel->GetCase().Arch());
    chooser->OnLevelBrackets();
    c = eight->GetCenter();
    EXPECT_GT((Vector3d(c[0], c[1], c[2]) - before).Length(), 0.05) << "levelling did not move the tooth";
    standing::ExpectFollowed(panel->GetCase(), eight, was, contactsBefore, brackets);
}

TEST_F(BracketsInProgram, WithoutCrownAxesAddPlacesNothing) {
    Open({}, false);
    if (HasFatalFailure()) return;
    ASSERT_FALSE(panel->GetCase().CrownAxes()->IsLoaded());
    chooser->OnAdd();
    for (int slot = 0; slot < 40; ++slot) EXPECT_FALSE(brackets->HasAttachment(slot)) << slot;
}

TEST_F(BracketsInProgram, HoveringABracketedToothShowsItsGaugeAndAnotherToothLeavesIt) {
    Open();
    if (HasFatalFailure()) return;
    chooser->OnAdd();
    ToothActor* eight = Tooth(8);
    ASSERT_TRUE(brackets->HasAttachment(8));
    Hover(eight);
    ASSERT_EQ(chooser->GetHoverTooth(), eight);
    CylinderActor* fromBracket = chooser->GetGaugeLine(8, 0);
    CylinderActor* fromTop = chooser->GetGaugeLine(8, 1);
    ASSERT_TRUE(fromBracket && fromTop);
    EXPECT_TRUE(fromBracket->GetVisibility() && fromTop->GetVisibility());
    EXPECT_EQ(fromBracket->GetProperty()->GetColor()[0], 1.0);
    EXPECT_EQ(fromBracket->GetProperty()->GetColor()[1], 0.0);
    // The line from the bracket starts at its base point and runs 6 back and
    // 6 down the tooth's pose frame (X and Y), radius 0.1.
    double base[3];
    ASSERT_TRUE(brackets->GetToothItemPoint(8, base));
    const double* at = fromBracket->GetPosition();
    EXPECT_LT((Vector3d(at[0], at[1], at[2]) - Vector3d(base[0], base[1], base[2])).Length(), 1e-4);
    const Vector3d end = CDlgBracketSelect::PoseFrameToScene(
        eight, eight->GetFrame(1)->WorldToLocalPoint(TransformedPoint(eight->GetWorldTransformRef(true),
                                                              Vector3d(base[0], base[1], base[2]))) +
                   Vector3d(-6, -6, 0));
    double bounds[6];
    fromBracket->GetBounds(bounds);
    EXPECT_NEAR(std::hypot(bounds[1] - bounds[0], bounds[3] - bounds[2], bounds[5] - bounds[4]),
                (end - Vector3d(base[0], base[1], base[2])).Length() , 0.5);
    TextLabelFollower* label = chooser->GetDistanceLabel();
    ASSERT_NE(label, nullptr);
    EXPECT_TRUE(label->GetVisibility());
    EXPECT_EQ(label->GetProperty()->GetColor()[2], 1.0);
    EXPECT_FLOAT_EQ(static_cast<float>(label->GetScale()[0]), 1.7f);
    EXPECT_LT((label->GetAnchorPoint() - CDlgBracketSelect::PoseFrameToScene(eight, Vector3d(0, -7, 0))).Length(), 1e-6);
    const Vector3d top = panel->GetCase().CrownAxes()->GetHighestPoint(8);
    const Vector3d b = TransformedPoint(eight->GetWorldTransformRef(true), Vector3d(base[0], base[1], base[2]));
    char text[32];
    std::snprintf(text, sizeof text, "%0.2fmm", (top - b).Length());
    EXPECT_EQ(std::string(label->GetText()), text);

    // Tooth 9 without its bracket: the gauge of 8 stays as it was.
    brackets->DeleteToothAttachment(9);
    Hover(Tooth(9));
    EXPECT_TRUE(fromBracket->GetVisibility());
    EXPECT_EQ(chooser->GetGaugeLine(9, 0), nullptr);
    EXPECT_EQ(std::string(label->GetText()), text);

    // Tooth 8 moved, then hovered again: the same lines start at its moved bracket.
    eight->GetMotionTransform()->Translate(1.0f, 0.5f, 0.0f, 0, 0.0);
    eight->UpdatePropPose();
    Hover(eight);
    ASSERT_EQ(chooser->GetHoverTooth(), eight);
    EXPECT_EQ(chooser->GetGaugeLine(8, 0), fromBracket);
    EXPECT_EQ(chooser->GetGaugeLine(8, 1), fromTop);
    double moved[3];
    ASSERT_TRUE(brackets->GetToothItemPoint(8, moved));
    EXPECT_GT((Vector3d(moved[0], moved[1], moved[2]) - Vector3d(base[0], base[1], base[2])).Length(), 0.5);
    at = fromBracket->GetPosition();
    EXPECT_LT((Vector3d(at[0], at[1], at[2]) - Vector3d(moved[0], moved[1], moved[2])).Length(), 1e-4);
    EXPECT_TRUE(fromBracket->GetVisibility() && fromTop->GetVisibility());
}

TEST_F(BracketsInProgram, AngleButtonsCorrectTheSelectedToothsBracketAndTheSaveKeepsThem) {
    Open();
    if (HasFatalFailure()) return;
    auto* angles = dynamic_cast<CDlgBracketAngleAdjust*>(panel->CaseWindow().GetBracketAngleDialog());
    ASSERT_NE(angles, nullptr);
    chooser->OnAdd();
    ToothActor* eight = Tooth(8);
    ASSERT_TRUE(brackets->HasAttachment(8));

    // No tooth selected: nothing.
    angles->Adjust(CDlgBracketAngleAdjust::kXPlus);
    EXPECT_EQ(angles->GetValueText(CDlgBracketAngleAdjust::kXValue), "");
    EXPECT_EQ(panel->GetCase().GetBracketGroupInfo()->GetAdjustment(8)[0], 0.0f);

    panel->CaseWindow().SelectTooth(eight);
    ASSERT_EQ(panel->CaseWindow().GetSelectedTooth(), eight);
    vtkNew<vtkTransform> before;
    before->DeepCopy(vtkTransform::SafeDownCast(brackets->GetAttachment(8, 0)->GetUserTransform()));
    auto* dialog = angles->GetDialogWidget();
    QTest::mouseClick(dialog->findChild<QPushButton*>(QString::number(CDlgBracketAngleAdjust::kXPlus)), Qt::LeftButton);
    EXPECT_EQ(angles->GetValueText(CDlgBracketAngleAdjust::kXValue), "1.0");
    ToothButtonActor* again = brackets->GetAttachment(8, 0);
    ASSERT_NE(again, nullptr);
    // Placed again, turned one degree about its frame's X (the first axis
    // along the crown surface): every direction keeps its part along that
    // axis and turns by at most a degree, some by exactly one.
    auto axisOf = [](vtkLinearTransform* t, const Vector3d& v) {
        Vector3d d = TransformedVector(t, v);
        d.Normalize();
        return d;
    };
    vtkLinearTransform* after = again->GetUserTransform();
    Vector3d frameX = TransformedVector(eight->GetWorldTransformRef(false), again->GetAxisU());
    frameX.Normalize();
    double largest = 0;
    for (const Vector3d& v : {Vector3d(1, 0, 0), Vector3d(0, 1, 0), Vector3d(0, 0, 1)}) {
        const Vector3d a = axisOf(before, v), b = axisOf(after, v);
        EXPECT_NEAR(a.Dot(frameX), b.Dot(frameX), 1e-6);
        largest = std::max(largest, std::acos(std::min(1.0, a.Dot(b))) * 180 / M_PI);
    }
    // The frame comes from walks over the crown, so it is square only to
    // within a few thousandths of a degree.
    EXPECT_NEAR(largest, 1.0, 0.01);
    angles->Adjust(CDlgBracketAngleAdjust::kXMinus);
    EXPECT_EQ(angles->GetValueText(CDlgBracketAngleAdjust::kXValue), "0.0");
    angles->Adjust(CDlgBracketAngleAdjust::kCloser);
    EXPECT_EQ(angles->GetValueText(CDlgBracketAngleAdjust::kOffsetValue), "0.1");
    angles->Adjust(CDlgBracketAngleAdjust::kFarther);
    angles->Adjust(CDlgBracketAngleAdjust::kFarther);
    EXPECT_EQ(angles->GetValueText(CDlgBracketAngleAdjust::kOffsetValue), "-0.1");
    angles->Adjust(CDlgBracketAngleAdjust::kYMinus);
    EXPECT_EQ(angles->GetValueText(CDlgBracketAngleAdjust::kYValue), "-1.0");

    // Another tooth selected: the texts keep the last values.
    panel->CaseWindow().SelectTooth(Tooth(9));
    EXPECT_EQ(angles->GetValueText(CDlgBracketAngleAdjust::kXValue), "0.0");

    // Save writes the case's corrections, created where none were.
    const auto abp = std::filesystem::path(casePath).parent_path() / "Working Folder" / "AdjustBracketPosition.abp";
    ASSERT_FALSE(std::filesystem::exists(abp));
    QTest::mouseClick(dialog->findChild<QPushButton*>(QString::number(CDlgBracketAngleAdjust::kSave)), Qt::LeftButton);
    std::string bytes;
    ASSERT_TRUE(files::ReadFile(abp.string(), bytes));
    EXPECT_NE(bytes.find("8 0.0 -1.0 0.0 -0.1\r\n"), std::string::npos);

    // No case: nothing.
    {
        testsupport::AnswerYesToUnkeptMoves letGo;
        ASSERT_TRUE(panel->CaseWindow().CloseCase());
    }
    angles->Adjust(CDlgBracketAngleAdjust::kXPlus);
    EXPECT_EQ(angles->GetValueText(CDlgBracketAngleAdjust::kXValue), "0.0");
}

// A crown's labial face where its bracket sits (scene): the crown's own
// normal averaged over the bracket's footing.
Vector3d FaceNormal(ToothActor* tooth, const Vector3d& at) {
    constexpr double kFooting = 1.5;  // mm round the bracket's point
    vtkPolyData* mesh = tooth->GetMesh();
    const Vector3d local = TransformedPoint(tooth->GetWorldTransformRef(true), at);
    Vector3d sum(0, 0, 0);
    for (vtkIdType c = 0; c < mesh->GetNumberOfCells(); ++c) {
        vtkCell* cell = mesh->GetCell(c);
        if (cell->GetNumberOfPoints() != 3) continue;
        Vector3d p[3];
        for (int k = 0; k < 3; ++k) {
            double q[3];
            mesh->GetPoint(cell->GetPointId(k), q);
            p[k].Set(q[0], q[1], q[2]);
        }
        if (((p[0] + p[1] + p[2]) * (1.0 / 3.0) - local).Length() > kFooting) continue;
        sum = sum + Vector3d::Cross(p[1] - p[0], p[2] - p[0]);  // weighted by area
    }
    double out[3];
    tooth->GetWorldTransformRef(false)->TransformVector(&sum.x, out);
    Vector3d m(out[0], out[1], out[2]);
    m.Normalize();
    return m;
}

// The turn levelling owes a tooth: the angle between its crown's long axis,
// laid into the labial face where the bracket sits, and the Andrews plane's
// normal n. A bracket stands along that axis on that face, and levelling
// stands the bracket square to the plane.
double OwedTurn(const Vector3d& axis, const Vector3d& face, const Vector3d& n) {
    Vector3d inFace = axis - face * axis.Dot(face), unit = n;
    inFace.Normalize();
    unit.Normalize();
    return std::acos(std::min(1.0, std::fabs(inFace.Dot(unit)))) * 180.0 / M_PI;
}

// Levelling turns each front tooth by what its own labial face owes, however
// steep that face stands: on the real dentition as kept (turns of 3 to 12
// degrees), and with its crowns turned and tipped as another mouth's stand.
// (The lower premolars and molars, whose crowns lean lingually by nature,
// turn more and are left out.)
class BracketLevelling : public BracketsInProgram,
                         public testing::WithParamInterface<std::optional<testsupport::DentitionVariant>> {};

TEST_P(BracketLevelling, OnARealDentitionTurnsEachFrontToothByItsLabialFacesAngleToTheAndrewsPlane) {
    RegisterTreatmentParts(parts);
    Start(false);
    const std::filesystem::path dir = user / "real";
    std::filesystem::create_directories(dir);
    std::string error;
    {
        ToothDataFile file;
        ASSERT_TRUE(file.Read(testsupport::RealCaseFile())) << file.GetLastError();
        if (GetParam()) {
            ASSERT_TRUE(testsupport::MakeDentitionVariant(file, *GetParam(), 7u, &error)) << error;
        }
        const std::vector<char> bytes = file.Encode(ToothDataFile::Pins::Keep);
        ASSERT_FALSE(bytes.empty()) << file.GetLastError();
        ASSERT_TRUE(files::ReplaceFile((dir / "toothdata.dat").string(), std::string(bytes.begin(), bytes.end())));
    }
    ASSERT_TRUE(casetool::RebuildArchData(dir.string(), &error)) << error;
    std::vector<int> failed;
    ASSERT_TRUE(casetool::GenerateCrownAxes(dir.string(), &error, &failed)) << error;
    EXPECT_TRUE(failed.empty());
    panel->OpenCase((dir / "toothdata.dat").string());
    chooser = dynamic_cast<CDlgBracketSelect*>(panel->CaseWindow().GetBracketSelectDialog());
    brackets = dynamic_cast<ToothButtonCollection*>(panel->GetCase().GetBracketCollection());
    ASSERT_TRUE(chooser && brackets);
    ASSERT_TRUE(panel->GetCase().CrownAxes()->IsLoaded());
    ASSERT_GT(panel->GetCase().GetDataVersion(), 3.0f);
    ASSERT_EQ(brackets->GetKind(), 0);
    AndrewsPlane* plane = panel->GetCase().GetAndrewsPlane();
    ASSERT_NE(plane, nullptr);
    chooser->OnAdd();
    const int front[] = {6, 7, 8, 9, 10, 11, 22, 23, 24, 25, 26, 27};
    double owed[40] = {};
    for (int slot : front) {
        ASSERT_TRUE(brackets->HasAttachment(slot)) << slot;
        const Vector3d n = slot > 16 ? plane->GetLowerNormal() : plane->GetUpperNormal();
        Vector3d axis = panel->GetCase().CrownAxes()->GetAxisVector(slot, false);
        axis.Normalize();
        owed[slot] = OwedTurn(axis, FaceNormal(Tooth(slot), PlacedAt(slot)), n);
    }
    chooser->OnLevelBrackets();
    int turned = 0;
    for (int slot : front) {
        const double turn = testsupport::TurnDegrees(Tooth(slot)->GetMotionTransform()->GetMatrix());
        // The bracket's base spans its footing a little differently from
        // the crown's own triangles beneath it: within 3 degrees.
        EXPECT_NEAR(turn, owed[slot], 3.0) << "tooth " << slot;
        turned += turn > 1.0;
        // Newer data, brackets of kind 0: they levelled the teeth unseen.
        EXPECT_FALSE(brackets->GetAttachment(slot, 0)->GetVisibility()) << "tooth " << slot;
    }
    EXPECT_GT(turned, 6) << "the levelling turned the teeth";
}

INSTANTIATE_TEST_SUITE_P(AsKeptAndTurned, BracketLevelling,
                         testing::Values(std::nullopt, testsupport::DentitionVariant::TurnedAndTipped),
                         [](const testing::TestParamInfo<std::optional<testsupport::DentitionVariant>>& info) {
                             return std::string(info.param ? "TurnedAndTipped" : "AsKept");
                         });

}  // namespace
