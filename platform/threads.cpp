/*
 * Runs each task on its own thread and carries the first exception back to the thread that calls
 * JoinAll.
 */
#include "platform/threads.h"

#include <sys/resource.h>
#include <sys/syscall.h>
#include <unistd.h>

namespace threads {

WorkerGroup::~WorkerGroup() {
    // Joins without rethrowing: an exception still stored here is dropped, so callers that care
    // must call JoinAll.
    for (std::thread& t : threads_)
        if (t.joinable()) t.join();
}

void WorkerGroup::Run(std::function<void()> task) {
    threads_.emplace_back([this, task = std::move(task)] {
        try {
            task();
        } catch (...) {
            // Tasks may fail at the same time; the first to take the lock is kept.
            std::lock_guard lock(errorMutex_);
            if (!error_) error_ = std::current_exception();
        }
    });
}

void WorkerGroup::JoinAll() {
    for (std::thread& t : threads_)
        if (t.joinable()) t.join();
    threads_.clear();
    std::exception_ptr e;
    {
        std::lock_guard lock(errorMutex_);
        // Emptying error_ lets the group be used again without an old failure returning.
        std::swap(e, error_);
    }
    if (e) std::rethrow_exception(e);
}

void RunAll(std::vector<std::function<void()>> tasks) {
    WorkerGroup group;
    for (auto& t : tasks) group.Run(std::move(t));
    group.JoinAll();
}

void LowerCurrentThreadPriority() {
    // On Linux a thread's nice value is its own.
    setpriority(PRIO_PROCESS, static_cast<id_t>(syscall(SYS_gettid)), 19);
}

}  // namespace threads
