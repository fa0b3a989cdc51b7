// One jaw's gum mesh built on a worker thread while the window goes on with
// the rest of a move (the teeth's draw). Whatever reads the gum first waits
// for it: the gum's own actors before their bounds or their draw, the
// surface before any reading, any other rebuild and its end. The build may
// read only what nothing changes before it is finished (the section curves,
// the gum lines and crown undersides handed to it); the mesh is shown on the
// thread that finishes it.
#pragma once

#include <vtkSmartPointer.h>

#include <atomic>
#include <exception>
#include <functional>
#include <thread>

class vtkPolyData;

namespace gum {

class GumMeshWorker {
public:
    using Build = std::function<vtkSmartPointer<vtkPolyData>()>;
    // Shows a finished mesh; called on the finishing thread.
    using Show = std::function<void(int jaw, vtkPolyData* mesh)>;

    explicit GumMeshWorker(Show show) : show_(std::move(show)) {}
    // Waits for a build still running; its mesh is dropped.
    ~GumMeshWorker();
    GumMeshWorker(const GumMeshWorker&) = delete;
    GumMeshWorker& operator=(const GumMeshWorker&) = delete;

    // Finishes any earlier build, then starts this one for the jaw. Without
    // a thread to run on, it builds at once.
    void Start(int jaw, Build build);
    // A build of the jaw (jaw -1: of either) started and not yet finished.
    bool IsPending(int jaw = -1) const;
    // Waits for the build of the jaw (-1: of either) and shows its mesh. A
    // build that failed leaves the shown mesh as it was and throws its
    // error here, or, when a draw met it, at the next Finish.
    void Finish(int jaw = -1);
    // As Finish, for a draw: never throws; an error waits for the next Finish.
    void FinishForDraw(int jaw) noexcept;
    // Waits for a build still running and drops its mesh and any error.
    void Drop() noexcept;
    // Whether any worker has a build pending: while none has, culling asks
    // no actor about its gum.
    static bool AnyPending();

private:
    // Waits for the worker; true when a build was pending.
    bool Join() noexcept;
    void SetJaw(int jaw) noexcept;

    Show show_;
    int jaw_ = -1;
    std::thread worker_;
    vtkSmartPointer<vtkPolyData> mesh_;
    std::exception_ptr error_;
    std::exception_ptr kept_;  // met by a draw, thrown at the next Finish
};

}  // namespace gum
