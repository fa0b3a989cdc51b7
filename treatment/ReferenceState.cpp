#include "treatment/ReferenceState.h"

#include "app/ICaseWindow.h"
#include "app/PlanningCase.h"
#include "core/CommonMethod.h"
#include "model/DentalArchAssembly.h"
#include "model/ToothActor.h"
#include "model/ToothRoot.h"

#include <QObject>
#include <QTimer>

#include <vtkActor.h>
#include <vtkAppendPolyData.h>
#include <vtkCellArray.h>
#include <vtkNew.h>
#include <vtkPoints.h>
#include <vtkPolyData.h>
#include <vtkPolyDataMapper.h>
#include <vtkProperty.h>
#include <vtkRenderer.h>
#include <vtkTransform.h>

#include "platform/threads.h"

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <mutex>
#include <thread>

namespace {

int FirstSlot(int jaw) { return jaw == 0 ? 1 : 17; }
int LastSlot(int jaw) { return jaw == 0 ? 16 : 34; }

// The time a mesh's shape last changed (its colours may change freely).
vtkMTimeType ShapeTime(vtkPolyData* mesh) {
    if (!mesh) return 0;
    vtkMTimeType t = mesh->GetPoints() ? mesh->GetPoints()->GetMTime() : 0;
    if (mesh->GetPolys()) t = std::max(t, mesh->GetPolys()->GetMTime());
    return t;
}

ToothRoot* RootOf(DentalArchAssembly* arch, int slot) {
    ToothRootAssembly* roots = arch->GetRootAssembly();
    return roots && roots->HasRoot(slot) ? roots->GetRoot(slot) : nullptr;
}

// The mesh's points (their type kept) and cells, nothing else: what the
// ghost surface is worked out from. Plain copies of the arrays, cheap on the
// main thread.
vtkSmartPointer<vtkPolyData> CopyShape(vtkPolyData* mesh) {
    auto copy = vtkSmartPointer<vtkPolyData>::New();
    if (mesh->GetPoints()) {
        vtkNew<vtkPoints> points;
        points->DeepCopy(mesh->GetPoints());
        copy->SetPoints(points);
    }
    vtkCellArray* cells[4] = {mesh->GetVerts(), mesh->GetLines(), mesh->GetPolys(), mesh->GetStrips()};
    vtkSmartPointer<vtkCellArray> copies[4];
    for (int i = 0; i < 4; ++i)
        if (cells[i] && cells[i]->GetNumberOfCells() > 0) {
            copies[i] = vtkSmartPointer<vtkCellArray>::New();
            copies[i]->DeepCopy(cells[i]);
        }
    copy->SetVerts(copies[0]);
    copy->SetLines(copies[1]);
    copy->SetPolys(copies[2]);
    copy->SetStrips(copies[3]);
    return copy;
}

// Crown and root as one surface of triangles, moved a hair out along its
// normals so the ghost does not fight with the tooth's own surface. Reads
// only its inputs: workers run it on their own copies.
vtkSmartPointer<vtkPolyData> BuildSurface(vtkPolyData* crown, vtkPolyData* root) {
    vtkNew<vtkAppendPolyData> append;
    append->AddInputData(crown);
    if (root) append->AddInputData(root);
    append->Update();
    vtkSmartPointer<vtkPolyData> triangles = CommonTransformDataSet(nullptr, append->GetOutput(), 3, false);
    return triangles ? CommonOffsetAlongNormals(triangles, 1.0001f) : nullptr;
}

}  // namespace

// One case's surfaces worked out off the main thread. Each job owns copies
// of its tooth's meshes; whoever takes a job first (a worker, or a capture
// that cannot wait) builds it, and a worker's surface is read only after
// the job is marked done.
struct ReferenceState::Background {
    enum : int { kWaiting, kTaken, kDone };
    struct Job {
        bool present = false;
        vtkSmartPointer<vtkPolyData> crown, root;  // plain copies
        vtkSmartPointer<vtkPolyData> surface;
        std::atomic<int> state{kWaiting};
    };
    Job jobs[kSlots];
    std::atomic<int> next{0};
    // The crown as the tooth's own copy gives it (float points, triangles),
    // made from the plain copy.
    static vtkSmartPointer<vtkPolyData> CrownOf(vtkPolyData* copy) {
        auto crown = vtkSmartPointer<vtkPolyData>::New();
        vtkNew<vtkPoints> points;
        CommonCopyFloatPoints(copy, nullptr, points);
        crown->SetPoints(points);
        crown->SetPolys(copy->GetPolys() ? copy->GetPolys() : vtkSmartPointer<vtkCellArray>::New().Get());
        return crown;
    }
    static vtkSmartPointer<vtkPolyData> Build(Job& job) { return BuildSurface(CrownOf(job.crown), job.root); }
    std::atomic<bool> stop{false};
    std::atomic<int> running{0};
    std::mutex mutex;
    std::condition_variable finished;
    std::vector<std::thread> threads;

    void Work() {
        // The case open and the clinician's work come first.
        threads::LowerCurrentThreadPriority();
        while (!stop.load()) {
            const int slot = next.fetch_add(1);
            if (slot >= kSlots) break;
            Job& job = jobs[slot];
            int expected = kWaiting;
            if (!job.present || !job.state.compare_exchange_strong(expected, kTaken)) continue;
            job.surface = Build(job);
            job.state.store(kDone);
        }
        {
            std::lock_guard<std::mutex> lock(mutex);
            --running;
        }
        finished.notify_all();
    }
    void Join() {
        for (std::thread& t : threads)
            if (t.joinable()) t.join();
        threads.clear();
    }
};

ReferenceState::Shapes ReferenceState::Shapes::Of(vtkPolyData* crown, vtkPolyData* root) {
    Shapes s;
    s.crown = crown;
    s.root = root;
    s.crownTime = ShapeTime(crown);
    s.rootTime = ShapeTime(root);
    return s;
}

bool ReferenceState::Shapes::Same(const Shapes& other) const {
    return crown.GetPointer() == other.crown.GetPointer() && root.GetPointer() == other.root.GetPointer() &&
           crownTime == other.crownTime && rootTime == other.rootTime;
}

ReferenceState::ReferenceState() {
    for (auto& ghost : ghosts) ghost = vtkSmartPointer<vtkActor>::New();
}

ReferenceState::~ReferenceState() {
    StopBackground();
    for (auto& batch : stopped) batch->Join();
    if (renderer)
        for (auto& ghost : ghosts) renderer->RemoveActor(ghost);
}

void ReferenceState::SetRenderer(vtkRenderer* r) {
    if (renderer && renderer != r)
        for (auto& ghost : ghosts) renderer->RemoveActor(ghost);
    renderer = r;
    if (renderer)
        for (auto& ghost : ghosts) renderer->AddActor(ghost);
}

void ReferenceState::PrepareInBackground() {
    StopBackground();
    if (!panel || !panel->GetCase().Arch()) return;
    pendingStart = std::make_unique<QObject>();
    QTimer::singleShot(0, pendingStart.get(), [this] { StartBackground(); });
}

void ReferenceState::StartBackground() {
    pendingStart.reset();
    DentalArchAssembly* arch = panel ? panel->GetCase().Arch() : nullptr;
    if (!arch) return;
    auto batch = std::make_unique<Background>();
    int jobs = 0;
    for (int jaw = 0; jaw < 2; ++jaw)
        for (int slot = FirstSlot(jaw); slot <= LastSlot(jaw); ++slot) {
            ToothActor* tooth = arch->GetTooth(slot);
            if (!tooth || tooth->IsExtracted() || !tooth->GetMesh()) continue;
            ToothRoot* root = RootOf(arch, slot);
            vtkPolyData* rootMesh = root ? root->GetMesh() : nullptr;
            const Shapes now = Shapes::Of(tooth->GetMesh(), rootMesh);
            if (local[slot].surface && local[slot].from.Same(now)) continue;
            Background::Job& job = batch->jobs[slot];
            job.present = true;
            job.crown = CopyShape(tooth->GetMesh());
            if (rootMesh) job.root = CopyShape(rootMesh);
            prepared[slot] = now;
            ++jobs;
        }
    if (jobs == 0) return;
    const int cores = static_cast<int>(std::thread::hardware_concurrency());
    const int workers = std::min(jobs, std::clamp(cores - 1, 1, 4));
    batch->running = workers;
    for (int i = 0; i < workers; ++i) batch->threads.emplace_back([b = batch.get()] { b->Work(); });
    background = std::move(batch);
}

void ReferenceState::WaitForBackground() {
    if (pendingStart) StartBackground();
    if (!background) return;
    std::unique_lock<std::mutex> lock(background->mutex);
    background->finished.wait(lock, [this] { return background->running.load() == 0; });
}

void ReferenceState::StopBackground() {
    pendingStart.reset();
    for (Shapes& s : prepared) s = Shapes();
    if (background) {
        background->stop = true;
        stopped.push_back(std::move(background));
    }
    // Workers told to stop finish the tooth in hand; those done are joined.
    stopped.erase(std::remove_if(stopped.begin(), stopped.end(),
                                 [](const std::unique_ptr<Background>& b) {
                                     if (b->running.load() != 0) return false;
                                     b->Join();
                                     return true;
                                 }),
                  stopped.end());
}

vtkPolyData* ReferenceState::AdoptPrepared(int slot, const Shapes& now) {
    if (!background || !prepared[slot].Same(now)) return nullptr;
    prepared[slot] = Shapes();  // spent, whoever builds it
    Background::Job& job = background->jobs[slot];
    if (!job.present) return nullptr;
    int state = Background::kWaiting;
    if (job.state.compare_exchange_strong(state, Background::kTaken)) {
        job.surface = Background::Build(job);  // not started yet: built here from its copies
        return job.surface;
    }
    // A worker still on it may be starved by the machine's load: the caller
    // builds the surface itself rather than wait.
    return state == Background::kDone ? job.surface.Get() : nullptr;
}

vtkPolyData* ReferenceState::LocalSurface(int slot, ToothActor* tooth, vtkPolyData* root) {
    LocalGhost& g = local[slot];
    const Shapes now = Shapes::Of(tooth->GetMesh(), root);
    if (g.surface && g.from.Same(now)) return g.surface;
    g.surface = AdoptPrepared(slot, now);
    if (!g.surface) g.surface = BuildSurface(tooth->CopyMesh(), root);
    g.from = now;
    return g.surface;
}

void ReferenceState::Capture(int jaw) {
    DentalArchAssembly* arch = panel ? panel->GetCase().Arch() : nullptr;
    if (!arch || (jaw != 0 && jaw != 1)) return;
    for (int slot = FirstSlot(jaw); slot <= LastSlot(jaw); ++slot) {
        ToothActor* tooth = arch->GetTooth(slot);
        if (!tooth || tooth->IsExtracted()) continue;
        ToothRoot* root = RootOf(arch, slot);
        vtkPolyData* surface = LocalSurface(slot, tooth, root ? root->GetMesh() : nullptr);
        if (!surface || !surface->GetPoints()) continue;
        // Moved out along the normals in the tooth's own coordinates, then
        // carried into the case by the tooth's rigid pose: the same surface
        // as moving it out after placing it.
        vtkNew<vtkTransform> world;
        tooth->GetWorldTransform(world, false);
        vtkNew<vtkPoints> points;
        CommonCopyFloatPoints(surface, world, points);
        vtkNew<vtkPolyData> mesh;
        mesh->SetPoints(points);
        mesh->SetPolys(surface->GetPolys());  // shared: neither changes its cells
        vtkNew<vtkPolyDataMapper> mapper;
        mapper->SetInputData(mesh);
        ghosts[slot]->SetMapper(mapper);
        ghosts[slot]->GetProperty()->SetColor(0.6, 0.76, 0.96);
        ghosts[slot]->SetVisibility(false);
    }
    const bool hidden = jaw == 0 ? arch->IsUpperJawHidden() : arch->IsLowerJawHidden();
    if (!hidden) SetVisible(jaw, true);
}

void ReferenceState::SetVisible(int jaw, bool visible) {
    if (jaw != 0 && jaw != 1) return;
    for (int slot = FirstSlot(jaw); slot <= LastSlot(jaw); ++slot) ghosts[slot]->SetVisibility(visible);
}

void ReferenceState::Clear() {
    for (auto& ghost : ghosts) {
        ghost->SetMapper(nullptr);
        ghost->SetVisibility(false);
    }
    for (LocalGhost& g : local) g = LocalGhost();
    StopBackground();
}
