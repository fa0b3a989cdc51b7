#include "model/ToothActor.h"

#include "ModelFixtures.h"
#include "collision/CollToothType.h"
#include "model/ToothRoot.h"

#include <gtest/gtest.h>

#include <vtkAssemblyNode.h>
#include <vtkAssemblyPath.h>
#include <vtkMatrix4x4.h>
#include <vtkPoints.h>
#include <vtkPolyData.h>
#include <vtkProperty.h>

#include <algorithm>
#include <array>
#include <cstring>
#include <memory>

namespace {

void ExpectIdentity(vtkMatrix4x4* m, double tol) {
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c) EXPECT_NEAR(m->GetElement(r, c), r == c ? 1.0 : 0.0, tol) << r << "," << c;
}

void ExpectSameMatrix(vtkMatrix4x4* a, vtkMatrix4x4* b, double tol) {
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c) EXPECT_NEAR(a->GetElement(r, c), b->GetElement(r, c), tol) << r << "," << c;
}

// a <- a * b (b acts first).
void Times(vtkMatrix4x4* a, vtkMatrix4x4* b) { vtkMatrix4x4::Multiply4x4(a, b, a); }

vtkSmartPointer<vtkMatrix4x4> Copy(vtkMatrix4x4* m) {
    auto c = vtkSmartPointer<vtkMatrix4x4>::New();
    c->DeepCopy(m);
    return c;
}

// The tooth's collision adaptor over a mesh of bare points, in point order.
struct PointAdaptor {
    vtkNew<vtkPolyData> mesh;
    CollidableTooth adaptor;

    explicit PointAdaptor(const std::vector<Vector3d>& points) {
        vtkNew<vtkPoints> list;
        for (const Vector3d& p : points) list->InsertNextPoint(p.x, p.y, p.z);
        mesh->SetPoints(list);
        adaptor.SetMesh(mesh);
        adaptor.BuildLocalMesh();
    }
};

// The world matrix built by hand: JF^-1 JM JO F0^-1 M F0 JF.
vtkSmartPointer<vtkMatrix4x4> ExpectedWorld(ToothActor* tooth) {
    JawAssembly* jaw = tooth->GetJawAssembly();
    auto m = Copy(jaw->GetFrame()->GetInverseMatrix());
    Times(m, jaw->GetMotion()->GetMatrix());
    if (jaw->GetMatrix() != nullptr) Times(m, jaw->GetMatrix());
    Times(m, tooth->GetFrame(0)->GetInverseMatrix());
    Times(m, tooth->GetMotionTransform()->GetMatrix());
    Times(m, tooth->GetFrame(0)->GetMatrix());
    Times(m, jaw->GetFrame()->GetMatrix());
    return m;
}

// A random frame 0 and motion, put on the prop.
void PlaceAtRandom(std::mt19937& rng, ToothActor* tooth) {
    fixtures::RandomFrame(rng, tooth->GetFrame(0));
    vtkNew<vtkTransform> t;
    fixtures::RandomRigid(rng, t);
    tooth->GetMotionTransform()->SetMatrix(t->GetMatrix());
    tooth->SetMoved(true);
    tooth->UpdatePropPose();
}

}  // namespace

TEST(ToothActor, WorldTransformAndItsInverseForRandomFactors) {
    std::mt19937 rng(2024);
    for (int i = 0; i < 25; ++i) {
        fixtures::Arch a;
        ToothActor* tooth = a.AddTooth(6);
        fixtures::RandomFrame(rng, a.upper->GetFrame());
        fixtures::RandomFrame(rng, tooth->GetFrame(0));
        vtkNew<vtkTransform> t;
        fixtures::RandomRigid(rng, t);
        tooth->GetMotionTransform()->SetMatrix(t->GetMatrix());
        if (i % 2 == 0) {
            fixtures::RandomRigid(rng, t);
            a.upper->SetMatrix(t->GetMatrix());
        }
        fixtures::RandomRigid(rng, t);
        a.upper->GetMotion()->SetMatrix(t->GetMatrix());
        tooth->SetMoved(true);

        vtkNew<vtkTransform> world, inverse;
        tooth->GetWorldTransform(world, false);
        tooth->GetWorldTransform(inverse, true);
        vtkNew<vtkMatrix4x4> product;
        vtkMatrix4x4::Multiply4x4(inverse->GetMatrix(), world->GetMatrix(), product);
        ExpectIdentity(product, 1e-9);
        ExpectSameMatrix(world->GetMatrix(), ExpectedWorld(tooth), 1e-9);

        // The rotation transform is the world transform with the motion's shift removed.
        auto motion = Copy(tooth->GetMotionTransform()->GetMatrix());
        tooth->GetMotionTransform()->SetMatrix(Copy(motion));
        auto rotation = Copy(motion);
        for (int r = 0; r < 3; ++r) rotation->SetElement(r, 3, 0.0);
        tooth->GetMotionTransform()->SetMatrix(rotation);
        auto expectedRotation = ExpectedWorld(tooth);
        tooth->GetMotionTransform()->SetMatrix(motion);
        ExpectSameMatrix(tooth->GetRotationTransform()->GetMatrix(), expectedRotation, 1e-9);
        EXPECT_EQ(tooth->GetTransform(false), tooth->GetWorldTransformRef(false));
    }
}

TEST(ToothActor, WithAnIdentityJawTheWorldIsTheMotionInTheCollisionFrame) {
    fixtures::Arch a;
    ToothActor* tooth = a.AddTooth(9);
    tooth->GetFrame(0)->SetFrame(Vector3d(5, 0, 0), Vector3d(0, 1, 0), Vector3d(-1, 0, 0), Vector3d(0, 0, 1));
    // A step along the frame's x axis, then a quarter turn about its z axis
    // through its origin: the origin ends one unit along the frame's y axis,
    // which is world -x.
    tooth->GetMotionTransform()->Translate(1, 0, 0, 0, 1.0);
    tooth->GetMotionTransform()->RotateWXYZAbout(90.0f, Vector3f(0, 0, 1), Vector3f(0, 0, 0), 2);
    tooth->SetMoved(true);
    vtkNew<vtkTransform> world;
    tooth->GetWorldTransform(world, false);
    double out[3];
    const double origin[3] = {5, 0, 0};
    world->TransformPoint(origin, out);
    EXPECT_NEAR(out[0], 4, 1e-12);
    EXPECT_NEAR(out[1], 0, 1e-12);
    EXPECT_NEAR(out[2], 0, 1e-12);

    // The rotation centre moved with the tooth, without the jaw.
    tooth->SetRotateCenter(5, 0, 0);
    const Vector3f centre = tooth->GetRotateCenterWorld();
    EXPECT_NEAR(centre.x, 4, 1e-6);
    EXPECT_NEAR(centre.y, 0, 1e-6);

    // The translation part alone moves the origin, the rotation part keeps it.
    tooth->GetTranslationTransform()->TransformPoint(origin, out);
    EXPECT_NEAR(out[0], 4, 1e-12);
    tooth->GetRotationTransform()->TransformPoint(origin, out);
    EXPECT_NEAR(out[0], 5, 1e-12);
    EXPECT_NEAR(out[1], 0, 1e-12);
}

TEST(ToothActor, AJawMovedWithoutSyncLeavesTheTeethUntilSynced) {
    fixtures::Arch a;
    ToothActor* tooth = a.AddTooth(4);
    a.upper->RebuildTransform();
    tooth->UpdatePropPose();
    auto drawn = Copy(tooth->GetMatrix());
    auto inverse = Copy(tooth->GetWorldTransformRef(true)->GetMatrix());

    // The jaw moves; nothing marks the tooth, so neither its drawn pose nor
    // its rebuilt inverse changes (the world transform itself shares the
    // jaw's motion as a live factor).
    a.upper->GetMotion()->Translate(0, 0, 3, 2, 3.0);
    a.upper->GetMotion()->Update();
    ExpectSameMatrix(tooth->GetWorldTransformRef(true)->GetMatrix(), inverse, 0);
    ExpectSameMatrix(tooth->GetMatrix(), drawn, 0);

    a.upper->SyncTeeth();
    EXPECT_NEAR(tooth->GetMatrix()->GetElement(2, 3), drawn->GetElement(2, 3) + 3.0, 1e-12);
    vtkNew<vtkMatrix4x4> product;
    vtkMatrix4x4::Multiply4x4(tooth->GetWorldTransformRef(true)->GetMatrix(),
                              tooth->GetWorldTransformRef(false)->GetMatrix(), product);
    ExpectIdentity(product, 1e-12);
    // A copy handed out follows later moves of the jaw through the shared factors.
    vtkNew<vtkTransform> follower;
    tooth->GetWorldTransform(follower, false);
    a.upper->GetMotion()->Translate(1, 0, 0, 0, 1.0);
    a.upper->GetMotion()->Update();
    EXPECT_NEAR(follower->GetMatrix()->GetElement(0, 3), tooth->GetMatrix()->GetElement(0, 3) + 1.0, 1e-12);
}

TEST(ToothActor, UpdatePropPoseDrawsTheWorldTransform) {
    std::mt19937 rng(8);
    fixtures::Arch a;
    ToothActor* tooth = a.AddTooth(12);
    PlaceAtRandom(rng, tooth);
    ExpectSameMatrix(tooth->GetMatrix(), tooth->GetWorldTransformRef(false)->GetMatrix(), 1e-9);
}

TEST(ToothActor, ColoursKeepCollisionMarks) {
    fixtures::Arch a;
    ToothActor* tooth = a.AddTooth(7);
    vtkUnsignedCharArray* rgb = fixtures::Colours(tooth->GetMesh());
    rgb->SetTypedTuple(1, std::array<unsigned char, 3>{255, 0, 0}.data());    // collision
    rgb->SetTypedTuple(2, std::array<unsigned char, 3>{255, 255, 0}.data());  // contact
    tooth->SetColor(200, 190, 180.7);
    const unsigned char expected[4][3] = {{200, 190, 180}, {255, 0, 0}, {255, 255, 0}, {200, 190, 180}};
    for (int i = 0; i < 4; ++i)
        for (int c = 0; c < 3; ++c) EXPECT_EQ(rgb->GetComponent(i, c), expected[i][c]) << i << "," << c;
    EXPECT_EQ(tooth->GetColor()[2], 180.7);
    // The stored colour has a fraction the bytes lack: a second call matches nothing.
    tooth->SetColor(200, 190, 180.7);
    EXPECT_EQ(rgb->GetComponent(0, 2), 180);
    tooth->SetColor(200, 190, 180);
    tooth->SetColor(200, 190, 180);
    for (int i = 0; i < 4; ++i)
        for (int c = 0; c < 3; ++c) EXPECT_EQ(rgb->GetComponent(i, c), expected[i][c]);
    tooth->SetColor(1, 2, 3);
    EXPECT_EQ(rgb->GetComponent(3, 0), 1);
    EXPECT_EQ(rgb->GetComponent(1, 1), 0);

    tooth->PaintAllPoints(9, 9, 9);
    EXPECT_EQ(rgb->GetComponent(1, 0), 9);
    EXPECT_EQ(tooth->GetColor()[0], 1.0);

    tooth->SetBaseColor(Vector3f(0.5f, 0.25f, 1.0f));
    tooth->ShowHighlightColor();
    EXPECT_EQ(tooth->GetColorMode(), 2);
    tooth->RestoreColor();
    EXPECT_NEAR(tooth->GetProperty()->GetColor()[0], 0.9529, 1e-12);
    tooth->ShowBaseColor();
    EXPECT_EQ(tooth->GetProperty()->GetColor()[1], 0.25);
    EXPECT_EQ(tooth->GetColorMode(), 0);
}

TEST(ToothActor, ExtractionAndVisibility) {
    fixtures::Arch a;
    ToothActor* upper = a.AddTooth(5);
    ToothActor* lower = a.AddTooth(22);
    ToothRootAssembly* roots = a.arch->GetRootAssembly();
    roots->HasRoots[5] = true;

    // Never extracted: only the flag is stored.
    upper->SetExtracted(false);
    EXPECT_EQ(a.arch->GetExtractionState(5), 0);
    EXPECT_TRUE(upper->GetVisibility());

    upper->GetMotionTransform()->Translate(1, 1, 1, 0, 1.0);
    upper->SetExtracted(true);
    EXPECT_TRUE(upper->IsExtracted());
    EXPECT_EQ(a.arch->GetExtractionState(5), 1);
    EXPECT_FALSE(upper->GetVisibility());
    EXPECT_FALSE(roots->GetRoot(5)->GetVisibility());
    upper->SetExtracted(true);  // repeated: only the flag
    EXPECT_EQ(a.arch->GetExtractionState(5), 1);

    upper->SetExtracted(false);
    EXPECT_EQ(a.arch->GetExtractionState(5), 2);
    EXPECT_TRUE(upper->GetVisibility());
    EXPECT_TRUE(roots->GetRoot(5)->GetVisibility());
    EXPECT_TRUE(upper->GetMotionTransform()->GetMatrix()->IsIdentity());
    EXPECT_EQ(upper->GetMatrix()->GetElement(0, 3), 0.0);  // drawn unmoved

    // A restored tooth of a hidden jaw stays hidden, its motion reset all the same.
    lower->SetExtracted(true);
    a.arch->LowerJawHidden = true;
    lower->GetMotionTransform()->Translate(0, 2, 0, 1, 2.0);
    lower->SetExtracted(false);
    EXPECT_FALSE(lower->GetVisibility());
    EXPECT_TRUE(lower->GetMotionTransform()->GetMatrix()->IsIdentity());
    EXPECT_EQ(lower->GetMotionTransform()->GetTranslation().y, 0.0f);

    // A slot without a root leaves the root objects alone.
    roots->GetRoot(22)->VisibilityOn();
    lower->VisibilityOff();
    EXPECT_TRUE(roots->GetRoot(22)->GetVisibility());
}

TEST(ToothActor, NamesLabelsAndMovedMarks) {
    const std::pair<int, const char*> labels[] = {{1, "A8"},  {8, "A1"},  {9, "B1"},  {16, "B8"},
                                                  {17, "D8"}, {24, "D1"}, {25, "C1"}, {32, "C8"}};
    for (const auto& [n, label] : labels) {
        vtkSmartPointer<ToothActor> tooth = vtkSmartPointer<ToothActor>::New();
        tooth->SetName(std::to_string(n));
        EXPECT_EQ(tooth->GetQuadrantLabel(), label) << n;
        EXPECT_EQ(tooth->GetName(), std::to_string(n));
    }
    vtkSmartPointer<ToothActor> unnamed = vtkSmartPointer<ToothActor>::New();
    EXPECT_EQ(unnamed->GetToothNumber(), 0);
    EXPECT_TRUE(unnamed->IsMoved());  // a new motion counts as modified

    fixtures::Arch a;
    ToothActor* tooth = a.AddTooth(14);
    tooth->SetMoved(false);
    EXPECT_FALSE(tooth->IsMoved());
    EXPECT_FALSE(a.arch->IsToothMoved(14));
    tooth->SetMoved(true);
    EXPECT_TRUE(tooth->IsMoved());
    EXPECT_TRUE(a.arch->IsToothMoved(14));
}

TEST(ToothActor, SingleToothViewFollowsTheMainTooth) {
    fixtures::Arch main;
    ToothActor* tooth = main.AddTooth(10);
    tooth->GetFrame(2)->SetFrame(Vector3d(1, 2, 3), Vector3d(1, 0, 0), Vector3d(0, 1, 0), Vector3d(0, 0, 1));
    tooth->ResetRotateCenter();
    EXPECT_EQ(tooth->GetRotateCenter()[2], 3.0f);
    tooth->GetMotionTransform()->Translate(0, 0, 1, 2, 1.0);
    main.upper->GetMotion()->Translate(4, 0, 0, 0, 4.0);
    tooth->UpdateSingleToothViewInfo();
    SingleToothViewInfo* info = tooth->GetSingleToothViewInfo();
    EXPECT_EQ(info->GetKind(), 0);
    EXPECT_EQ(info->GetToothNumber(), 10);
    EXPECT_EQ(tooth->GetSingleToothViewInfoMoved()->GetKind(), 3);
    EXPECT_EQ(tooth->GetSingleToothViewInfoMoved()->GetCenter().z, 4.0f);

    fixtures::Arch copy;
    ToothActor* twin = copy.AddTooth(10);
    twin->SetRotateCenter(info->GetCenter().x, info->GetCenter().y, info->GetCenter().z);
    twin->SetMoved(false);
    twin->TakeRecordMotions(*info);
    EXPECT_TRUE(twin->IsMoved());
    twin->UpdatePropPose();
    tooth->SetMoved(true);
    tooth->UpdatePropPose();
    ExpectSameMatrix(twin->GetMatrix(), tooth->GetMatrix(), 1e-12);
    EXPECT_EQ(copy.upper->GetMotion()->GetTranslation().x, 4.0f);
}

TEST(ToothActor, ByteFormRoundTripsFrameAndCentre) {
    std::mt19937 rng(3);
    fixtures::Arch a;
    ToothActor* tooth = a.AddTooth(3);
    fixtures::RandomFrame(rng, tooth->GetFrame(0));
    tooth->SetRotateCenter(1.5f, -2.25f, 8.0f);
    ASSERT_EQ(tooth->GetByteSize(), 136);
    std::unique_ptr<char[]> bytes(tooth->WriteBytes());
    for (int i = 48; i < 124; ++i) EXPECT_EQ(bytes[i], 0) << i;

    fixtures::Arch b;
    ToothActor* back = b.AddTooth(3);
    std::vector<char> record(8 + 136);
    std::memcpy(record.data() + 8, bytes.get(), 136);
    int offset = 8;
    ASSERT_TRUE(back->ReadBytes(record.data(), record.size(), offset));
    EXPECT_EQ(offset, 144);
    EXPECT_EQ(back->GetRotateCenter()[1], -2.25f);
    for (int k = 0; k < 3; ++k) {
        EXPECT_NEAR(back->GetFrame(0)->HomePoint[k], tooth->GetFrame(0)->HomePoint[k], 1e-5);
        EXPECT_NEAR(back->GetFrame(0)->YVector[k], tooth->GetFrame(0)->YVector[k], 1e-6);
    }
    std::unique_ptr<char[]> again(back->WriteBytes());
    EXPECT_EQ(0, std::memcmp(bytes.get(), again.get(), 136));
    // The actor is drawn in the read pose.
    ExpectSameMatrix(back->GetMatrix(), back->GetWorldTransformRef(false)->GetMatrix(), 1e-9);

    offset = 9;
    EXPECT_FALSE(back->ReadBytes(record.data(), record.size(), offset));
    EXPECT_EQ(offset, 9);
}

TEST(ToothActor, MeshQueriesAndPicking) {
    fixtures::Arch a;
    ToothActor* tooth = a.AddTooth(2);
    EXPECT_EQ(tooth->GetNumberOfMeshPoints(), 4);
    EXPECT_EQ(tooth->GetMeshPolys()->GetNumberOfCells(), 4);
    EXPECT_NE(tooth->GetTree(), nullptr);
    EXPECT_EQ(tooth->ObbTreeHolder::GetMesh(), tooth->GetMesh());
    const float below[3] = {0.2f, 0.2f, -1.0f};
    EXPECT_EQ(tooth->FindClosestCell(below), 0);  // the base triangle
    vtkSmartPointer<vtkPolyData> copy = tooth->CopyMesh();
    EXPECT_EQ(copy->GetNumberOfPoints(), 4);
    EXPECT_EQ(copy->GetNumberOfPolys(), 4);
    EXPECT_EQ(copy->GetPointData()->GetArray("RGB"), nullptr);

    // The holder operation hands out the world transform.
    tooth->GetMotionTransform()->Translate(0, 0, 2, 2, 2.0);
    tooth->SetMoved(true);
    vtkNew<vtkTransform> placed;
    ObbTreeHolder* holder = tooth;
    holder->CopyWorldTransform(placed);
    EXPECT_EQ(placed->GetMatrix()->GetElement(2, 3), 2.0);
    const Vector3d origin = tooth->GetFrameOriginWorld(0);
    EXPECT_EQ(origin, Vector3d(2, 0, 2));

    vtkSmartPointer<ToothActor> bare = vtkSmartPointer<ToothActor>::New();
    EXPECT_EQ(bare->FindClosestCell(below), -1);
    EXPECT_EQ(bare->GetTree(), nullptr);
}

TEST(ToothActor, ByteFormCarriesTheCollisionState) {
    fixtures::Arch a;
    ToothActor* tooth = a.AddTooth(8);
    fixtures::PointList mesh({{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {0, 0, 1}});
    CollToothType state(5, &mesh);
    tooth->SetCollToothType(&state);
    tooth->SetRotateCenter(4, 5, 6);
    const int size = tooth->GetByteSize();
    ASSERT_EQ(size, state.getByteSize() + 136);
    std::unique_ptr<char[]> bytes(tooth->WriteBytes());

    fixtures::Arch b;
    ToothActor* back = b.AddTooth(8);
    CollToothType backState(5, &mesh);
    back->SetCollToothType(&backState);
    int offset = 0;
    ASSERT_TRUE(back->ReadBytes(bytes.get(), size, offset));
    EXPECT_EQ(offset, size);
    EXPECT_TRUE(backState.isBuilt());
    EXPECT_EQ(back->GetRotateCenter()[2], 6.0f);
    std::unique_ptr<char[]> again(back->WriteBytes());
    EXPECT_EQ(0, std::memcmp(bytes.get(), again.get(), size));

    // Cut inside the tooth's own part, then inside the state's part.
    for (int cut : {size - 1, size - 136, 3}) {
        offset = 0;
        EXPECT_FALSE(back->ReadBytes(bytes.get(), cut, offset)) << cut;
        EXPECT_EQ(offset, 0) << cut;
    }
}

TEST(ToothActor, HighestPointIgnoresTheJawPlacementAndMotion) {
    fixtures::Arch a;
    ToothActor* tooth = a.AddTooth(3);
    PointAdaptor empty({});
    tooth->SetCollidable(&empty.adaptor);
    std::unique_ptr<TaggedPoint3f> none(tooth->FindHighestPoint());
    EXPECT_EQ(none->tag, -1);

    PointAdaptor points({{0, 0, 1}, {1, 0, 3}, {2, 0, 3}, {0, 5, -1}});
    tooth->SetCollidable(&points.adaptor);
    vtkNew<vtkMatrix4x4> lift;
    lift->SetElement(2, 3, 100.0);
    a.upper->SetMatrix(lift);
    a.upper->GetMotion()->Translate(0, 0, 50, 2, 50.0);
    // A quarter turn about the frame's x axis through its origin (3, 0, 0):
    // y becomes z, so the point (0, 5, -1) rises highest.
    tooth->GetMotionTransform()->RotateWXYZAbout(90.0f, Vector3f(1, 0, 0), Vector3f(0, 0, 0), 0);
    std::unique_ptr<TaggedPoint3f> top(tooth->FindHighestPoint());
    EXPECT_EQ(top->tag, 3);
    EXPECT_NEAR(top->z, 5.0f, 1e-5f);
    EXPECT_NEAR(tooth->GetHighestPoint().y, 1.0, 1e-5);  // its z of -1 turned into y

    // Equal heights: the first point wins. The cache keeps its first answer.
    tooth->GetMotionTransform()->Reset();
    EXPECT_EQ(tooth->GetCachedHighestPoint(), nullptr);
    TaggedPoint3f* cached = tooth->GetHighestPointCached();
    EXPECT_EQ(cached->tag, 1);
    tooth->GetMotionTransform()->Translate(0, 0, 7, 2, 7.0);
    EXPECT_EQ(tooth->GetHighestPointCached(), cached);
    EXPECT_EQ(cached->z, 3.0f);
}

// The arch's passes (bounds, drawing, picking) poke each path's matrix into
// its tooth. With the jaws at their default pose that matrix is the tooth's
// own: the arch keeps its paths from pass to pass and its bounds. Another
// matrix poked in (an assembly placed elsewhere) is still the tooth's for
// the pass, and its own comes back afterwards.
TEST(ToothActor, AnArchPassedAgainKeepsItsPathsAndAnotherPokedMatrixStillPlacesTheTooth) {
    std::mt19937 rng(31);
    fixtures::Arch a;
    ToothActor* upper = a.AddTooth(3);
    ToothActor* lower = a.AddTooth(20);
    for (ToothActor* tooth : {upper, lower}) PlaceAtRandom(rng, tooth);
    double own[2][6];
    upper->GetBounds(own[0]);
    lower->GetBounds(own[1]);
    double bounds[6];
    a.arch->GetBounds(bounds);
    const vtkMTimeType settled = a.arch->GetMTime();
    for (int pass = 0; pass < 3; ++pass) {
        double again[6];
        a.arch->GetBounds(again);
        a.arch->InitPathTraversal();
        while (vtkAssemblyPath* path = a.arch->GetNextPath()) {
            auto* part = vtkProp3D::SafeDownCast(path->GetLastNode()->GetViewProp());
            part->PokeMatrix(path->GetLastNode()->GetMatrix());
            part->PokeMatrix(nullptr);
        }
        for (int k = 0; k < 6; ++k) EXPECT_EQ(again[k], bounds[k]) << k;
        EXPECT_EQ(a.arch->GetMTime(), settled) << pass;
    }
    for (int k = 0; k < 6; k += 2) {
        EXPECT_EQ(bounds[k], std::min(own[0][k], own[1][k]));
        EXPECT_EQ(bounds[k + 1], std::max(own[0][k + 1], own[1][k + 1]));
    }

    // A move is still seen by the next pass.
    upper->GetMotionTransform()->Translate(0, 0, 3, 3, 3.0);
    upper->UpdatePropPose();
    upper->GetBounds(own[0]);
    a.arch->GetBounds(bounds);
    EXPECT_EQ(bounds[5], std::max(own[0][5], own[1][5]));

    // Another matrix poked in is the tooth's for the pass; its own comes back.
    const auto before = Copy(upper->GetMatrix());
    vtkNew<vtkMatrix4x4> elsewhere;
    elsewhere->DeepCopy(before);
    elsewhere->SetElement(0, 3, before->GetElement(0, 3) + 10);
    upper->PokeMatrix(elsewhere);
    ExpectSameMatrix(upper->GetMatrix(), elsewhere, 0.0);
    upper->PokeMatrix(nullptr);
    ExpectSameMatrix(upper->GetMatrix(), before, 0.0);
    double after[6];
    upper->GetBounds(after);
    for (int k = 0; k < 6; ++k) EXPECT_EQ(after[k], own[0][k]) << k;
}
