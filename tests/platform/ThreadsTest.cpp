/*
 * Checks that joining a worker group waits for every task, rethrows a task's exception once and
 * leaves the group usable, and that the one-call form returns only after its tasks have run.
 */
#include "platform/threads.h"

#include <gtest/gtest.h>

#include <atomic>
#include <stdexcept>

namespace {

TEST(Workers, JoinAllWaitsForEveryTaskAndReportsTheFirstFailure) {
    std::vector<std::atomic<int>> done(12);
    threads::WorkerGroup group;
    for (std::size_t i = 0; i < done.size(); ++i)
        group.Run([&done, i] {
            // Sleeps of 0, 1 or 2 ms make the tasks likely to finish out of start order.
            std::this_thread::sleep_for(std::chrono::milliseconds(i % 3));
            done[i] = static_cast<int>(i) + 1;
        });
    group.JoinAll();
    for (std::size_t i = 0; i < done.size(); ++i) EXPECT_EQ(done[i], static_cast<int>(i) + 1);
    EXPECT_EQ(group.running(), 0u);

    std::atomic<int> finished{0};
    group.Run([] { throw std::runtime_error("buffer rebuild failed"); });
    group.Run([&] { ++finished; });
    EXPECT_THROW(group.JoinAll(), std::runtime_error);
    EXPECT_EQ(finished, 1);
    EXPECT_NO_THROW(group.JoinAll());  // the failure is reported once

    std::atomic<int> count{0};
    threads::RunAll({[&] { ++count; }, [&] { ++count; }, [&] { ++count; }});
    EXPECT_EQ(count, 3);
}

}  // namespace
