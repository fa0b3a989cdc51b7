// Worker threads: start tasks, each on its own thread, and join them all.
#pragma once

#include <cstddef>
#include <exception>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

namespace threads {

class WorkerGroup {
public:
    WorkerGroup() = default;
    // Joins every worker still running: no task outlives its group.
    ~WorkerGroup();
    WorkerGroup(const WorkerGroup&) = delete;
    WorkerGroup& operator=(const WorkerGroup&) = delete;

    // Starts the task on a new thread.
    void Run(std::function<void()> task);
    // Waits for every task started so far. When a task threw, the first
    // exception is thrown here after all of them have finished.
    void JoinAll();
    std::size_t running() const { return threads_.size(); }

private:
    std::vector<std::thread> threads_;
    std::mutex errorMutex_;
    std::exception_ptr error_;
};

// Runs every task on its own thread and returns when all have finished.
void RunAll(std::vector<std::function<void()>> tasks);

// The calling thread yields the processor to every ordinary thread: work
// done ahead of need runs only when the program's own threads leave room.
void LowerCurrentThreadPriority();

}  // namespace threads
