// The worker that builds a jaw's gum mesh beside the window: what is shown
// when, a build started while another runs, failures, and dropping a build;
// and the gum surfaces of both kinds building their moved jaw on it.
#include "gum/GumMeshWorker.h"

#include "gum/GumMapper.h"
#include "support/GumKindFixtures.h"

#include <gtest/gtest.h>

#include <vtkActorCollection.h>
#include <vtkCellArray.h>
#include <vtkDataArray.h>
#include <vtkNew.h>
#include <vtkPointData.h>
#include <vtkPoints.h>
#include <vtkPolyData.h>
#include <vtkRenderer.h>

#include <cstring>
#include <string>

#include <atomic>
#include <chrono>
#include <stdexcept>
#include <thread>
#include <utility>
#include <vector>

namespace {

// A mesh of n points.
vtkSmartPointer<vtkPolyData> MeshOf(int n) {
    auto mesh = vtkSmartPointer<vtkPolyData>::New();
    vtkNew<vtkPoints> points;
    points->SetNumberOfPoints(n);
    for (int i = 0; i < n; ++i) points->SetPoint(i, i, 0, 0);
    mesh->SetPoints(points);
    return mesh;
}

struct Shown {
    std::vector<std::pair<int, vtkIdType>> meshes;  // jaw, points
    std::thread::id thread;
};

gum::GumMeshWorker::Show Recorder(Shown& shown) {
    return [&shown](int jaw, vtkPolyData* mesh) {
        shown.meshes.emplace_back(jaw, mesh->GetNumberOfPoints());
        shown.thread = std::this_thread::get_id();
    };
}

}  // namespace

TEST(GumMeshWorker, AMeshIsShownOnTheFinishingThreadOnceAndOnlyForItsJaw) {
    Shown shown;
    gum::GumMeshWorker worker(Recorder(shown));
    std::atomic<bool> open{false};
    worker.Start(1, [&] {
        while (!open) std::this_thread::yield();
        return MeshOf(7);
    });
    EXPECT_TRUE(worker.IsPending());
    EXPECT_TRUE(worker.IsPending(1));
    EXPECT_FALSE(worker.IsPending(0));
    EXPECT_TRUE(gum::GumMeshWorker::AnyPending());
    // The other jaw's reader does not wait.
    worker.FinishForDraw(0);
    EXPECT_TRUE(shown.meshes.empty());
    open = true;
    worker.Finish(1);
    ASSERT_EQ(shown.meshes.size(), 1u);
    EXPECT_EQ(shown.meshes[0], std::make_pair(1, vtkIdType{7}));
    EXPECT_EQ(shown.thread, std::this_thread::get_id());
    EXPECT_FALSE(worker.IsPending());
    EXPECT_FALSE(gum::GumMeshWorker::AnyPending());
    worker.Finish();
    worker.FinishForDraw(1);
    EXPECT_EQ(shown.meshes.size(), 1u);
}

TEST(GumMeshWorker, ABuildStartedWhileAnotherRunsShowsTheEarlierFirst) {
    Shown shown;
    gum::GumMeshWorker worker(Recorder(shown));
    worker.Start(0, [] {
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
        return MeshOf(3);
    });
    worker.Start(0, [] { return MeshOf(4); });
    ASSERT_EQ(shown.meshes.size(), 1u);
    EXPECT_EQ(shown.meshes[0].second, 3);
    worker.Start(1, [] { return MeshOf(5); });
    worker.Finish();
    ASSERT_EQ(shown.meshes.size(), 3u);
    EXPECT_EQ(shown.meshes[1], std::make_pair(0, vtkIdType{4}));
    EXPECT_EQ(shown.meshes[2], std::make_pair(1, vtkIdType{5}));
}

TEST(GumMeshWorker, AFailedBuildShowsNothingAndThrowsAtTheNextFinish) {
    struct Case {
        const char* name;
        bool drawFirst;  // a draw meets the failure before the surface does
    };
    for (const Case& c : {Case{"finished", false}, Case{"met by a draw", true}}) {
        SCOPED_TRACE(c.name);
        Shown shown;
        gum::GumMeshWorker worker(Recorder(shown));
        worker.Start(0, []() -> vtkSmartPointer<vtkPolyData> { throw std::runtime_error("no memory"); });
        if (c.drawFirst) {
            EXPECT_NO_THROW(worker.FinishForDraw(0));
            EXPECT_FALSE(worker.IsPending());
        }
        EXPECT_THROW(worker.Finish(), std::runtime_error);
        EXPECT_TRUE(shown.meshes.empty());
        // Thrown once; the next build goes on as usual.
        EXPECT_NO_THROW(worker.Finish());
        worker.Start(0, [] { return MeshOf(2); });
        worker.Finish();
        EXPECT_EQ(shown.meshes.size(), 1u);
    }
}

TEST(GumMeshWorker, ADroppedBuildIsWaitedForAndNeverShown) {
    Shown shown;
    std::atomic<bool> finished{false};
    {
        gum::GumMeshWorker worker(Recorder(shown));
        worker.Start(0, [&] {
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
            finished = true;
            return MeshOf(3);
        });
        worker.Drop();
        EXPECT_TRUE(finished);
        EXPECT_FALSE(worker.IsPending());
        worker.Start(1, [&] {
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
            return MeshOf(4);
        });
        // Goes with its build still running.
    }
    EXPECT_TRUE(shown.meshes.empty());
    EXPECT_FALSE(gum::GumMeshWorker::AnyPending());
}

namespace {

// The mesh's bytes: points, point normals, cell offsets and ids.
std::string BytesOf(vtkPolyData* mesh) {
    std::string bytes;
    auto add = [&](vtkDataArray* a) {
        if (!a) return;
        const auto* data = static_cast<const char*>(a->GetVoidPointer(0));
        bytes.append(std::to_string(a->GetDataType()) + ":");
        bytes.append(data, data + a->GetNumberOfValues() * a->GetDataTypeSize());
    };
    add(mesh->GetPoints() ? mesh->GetPoints()->GetData() : nullptr);
    add(mesh->GetPointData()->GetNormals());
    add(mesh->GetPolys()->GetOffsetsArray());
    add(mesh->GetPolys()->GetConnectivityArray());
    return bytes;
}

// Tooth 5 nudged along X through its motion, as a move arrow does.
void Nudge(gumfixtures::GumOfKind& s, double step) {
    ToothActor* tooth = s.tooth(5);
    tooth->GetMotionTransform()->Translate(step, 0.0, 0.0, 0, step);
    tooth->SetMoved(true);
    const int slots[] = {5};
    s.surface->MarkTeethChanged(0, slots, 1);
}

}  // namespace

// Two samples take the same moves: one has its gum read after each move, the
// other moves again while the earlier build still runs. Both end with the
// same bytes, the actor's bounds (what culling and picking read) are those of
// the finished gum, and the jaw that did not move is never waited for.
TEST(GumBuildBesideTheWindow, TheGumReadAfterAnyMoveIsTheOneBuiltForIt) {
    for (const gumfixtures::GumKind& kind : gumfixtures::kGumKinds) {
        SCOPED_TRACE(kind.name);
        gumfixtures::GumOfKind read(gum::CreateGingivaSurfaceOfKind(kind.kind));
        gumfixtures::GumOfKind hurried(gum::CreateGingivaSurfaceOfKind(kind.kind));
        ASSERT_TRUE(read.gum && hurried.gum);
        const std::string lowerBefore = BytesOf(hurried.gum->GetJawPolyData(1));
        std::vector<std::string> steps;
        for (double step : {0.2, 0.3, -0.1}) {
            Nudge(read, step);
            EXPECT_TRUE(read.gum->IsMeshBuildPending());
            double bounds[6];
            read.gum->GetJawActor(0)->GetBounds(bounds);
            EXPECT_FALSE(read.gum->IsMeshBuildPending());
            double meshBounds[6];
            read.gum->GetJawPolyData(0)->GetBounds(meshBounds);
            for (int k = 0; k < 6; ++k) EXPECT_EQ(bounds[k], meshBounds[k]);
            steps.push_back(BytesOf(read.gum->GetJawPolyData(0)));
        }
        EXPECT_NE(steps[0], steps[1]);
        const int builds = hurried.gum->GetBuildCount(0);
        for (double step : {0.2, 0.3, -0.1}) Nudge(hurried, step);
        // The lower jaw's actor answers without waiting for the upper's build;
        // the upper's is known to draw a mesh still being built.
        hurried.gum->GetJawActor(1)->GetBounds();
        EXPECT_TRUE(hurried.gum->IsMeshBuildPending());
        EXPECT_TRUE(gum::GumMapper::DrawsPendingMesh(hurried.gum->GetJawActor(0)));
        EXPECT_FALSE(gum::GumMapper::DrawsPendingMesh(hurried.gum->GetJawActor(1)));
        EXPECT_EQ(BytesOf(hurried.gum->GetJawPolyData(0)), steps.back());
        EXPECT_EQ(hurried.gum->GetBuildCount(0), builds + 3);
        EXPECT_EQ(BytesOf(hurried.gum->GetJawPolyData(1)), lowerBefore);
    }
}

// A case closed while its moved jaw is being built: the surface waits for the
// build and goes; an actor the renderer still holds keeps drawing nothing new.
TEST(GumBuildBesideTheWindow, ACaseClosedDuringABuildWaitsForItAndLeavesNoReader) {
    for (const gumfixtures::GumKind& kind : gumfixtures::kGumKinds) {
        SCOPED_TRACE(kind.name);
        gumfixtures::GumOfKind s(gum::CreateGingivaSurfaceOfKind(kind.kind));
        ASSERT_TRUE(s.gum);
        vtkNew<vtkRenderer> renderer;
        s.surface->SetRenderer(renderer);
        vtkSmartPointer<vtkActor> kept = s.gum->GetJawActor(0);
        Nudge(s, 0.2);
        ASSERT_TRUE(s.gum->IsMeshBuildPending());
        s.surface.reset();
        s.gum = nullptr;
        EXPECT_FALSE(gum::GumMapper::DrawsPendingMesh(kept));
        EXPECT_EQ(renderer->GetActors()->GetNumberOfItems(), 0);
        kept->GetBounds();
    }
}
