/*
 * Runs one build at a time; a jaw_ that is not negative marks it as pending. The thread writes
 * only mesh_ and error_, which are read after Join, so they need no lock. Finishing moves them
 * out, then shows the mesh or keeps the error.
 */
#include "gum/GumMeshWorker.h"

#include <vtkPolyData.h>

#include <system_error>
#include <utility>

namespace gum {

namespace {
std::atomic<int> pendingBuilds{0};
}  // namespace

GumMeshWorker::~GumMeshWorker() { Drop(); }

bool GumMeshWorker::AnyPending() { return pendingBuilds.load() > 0; }

void GumMeshWorker::SetJaw(int jaw) noexcept {
    pendingBuilds += (jaw >= 0 ? 1 : 0) - (jaw_ >= 0 ? 1 : 0);
    jaw_ = jaw;
}

bool GumMeshWorker::Join() noexcept {
    if (jaw_ < 0) return false;
    if (worker_.joinable()) worker_.join();
    return true;
}

void GumMeshWorker::Start(int jaw, Build build) {
    Finish();
    mesh_ = nullptr;
    error_ = nullptr;
    SetJaw(jaw);
    auto run = [this, build = std::move(build)]() noexcept {
        try {
            mesh_ = build();
        } catch (...) {
            error_ = std::current_exception();
        }
    };
    try {
        // Copied, not moved, so that run still holds the build if no thread can start.
        worker_ = std::thread(run);
    } catch (const std::system_error&) {
        run();  // no thread to be had: built here, shown at the next Finish
    }
}

bool GumMeshWorker::IsPending(int jaw) const { return jaw_ >= 0 && (jaw < 0 || jaw == jaw_); }

void GumMeshWorker::Finish(int jaw) {
    FinishForDraw(jaw);
    if (kept_) std::rethrow_exception(std::exchange(kept_, nullptr));
}

void GumMeshWorker::FinishForDraw(int jaw) noexcept {
    if (!IsPending(jaw) || !Join()) return;
    const int built = jaw_;
    // Cleared before show_, so that a read of the gum during the showing finds nothing pending and
    // does not come back in here.
    SetJaw(-1);
    vtkSmartPointer<vtkPolyData> mesh = std::exchange(mesh_, nullptr);
    if (std::exception_ptr error = std::exchange(error_, nullptr)) {
        kept_ = error;
        return;
    }
    try {
        if (mesh) show_(built, mesh);
    } catch (...) {
        kept_ = std::current_exception();
    }
}

void GumMeshWorker::Drop() noexcept {
    Join();
    SetJaw(-1);
    mesh_ = nullptr;
    error_ = nullptr;
    kept_ = nullptr;
}

}  // namespace gum
