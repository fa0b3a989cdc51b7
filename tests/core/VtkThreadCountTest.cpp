#include "core/VtkThreadCount.h"

#include "support/TempEnv.h"

#include <gtest/gtest.h>

#include <vtkFloatArray.h>
#include <vtkNew.h>
#include <SMP/Common/vtkSMPToolsAPI.h>

#include <dlfcn.h>
#include <sys/sysinfo.h>

#include <algorithm>
#include <atomic>
#include <optional>
#include <ostream>
#include <string>
#include <thread>

namespace {

std::atomic<int> g_processorCountReads{0};

}  // namespace

// The C library's processor count, counted on its way: the standard
// library's hardware_concurrency, which VTK's threads ask, goes through it.
extern "C" int get_nprocs() noexcept {
    ++g_processorCountReads;
    static auto* next = reinterpret_cast<int (*)()>(::dlsym(RTLD_NEXT, "get_nprocs"));
    return next ? next() : 1;
}

namespace {

// The reads of the processor count by one range of a data array, computed
// anew as after a change of its values.
int ReadsByOneRange() {
    vtkNew<vtkFloatArray> values;
    values->SetNumberOfComponents(3);
    values->SetNumberOfTuples(5000);
    for (vtkIdType i = 0; i < values->GetNumberOfValues(); ++i) values->SetValue(i, float(i % 97));
    double range[2];
    values->GetRange(range, 0);
    values->Modified();
    const int before = g_processorCountReads;
    values->GetRange(range, 0);
    EXPECT_EQ(range[1], 96.0);
    return g_processorCountReads - before;
}

// VTK's own start: no count for the plain threads (VTK_SMP_MAX_THREADS
// unset), the backend in use on its default.
void ForgetThreadCount() {
    auto& threads = vtk::detail::smp::vtkSMPToolsAPI::GetInstance();
    const std::string active = threads.GetBackend();
    testsupport::ScopedEnv env;
    env.Unset("VTK_SMP_MAX_THREADS");
    threads.SetBackend("STDThread");
    threads.Initialize(0);
    threads.SetBackend(active.c_str());
    threads.Initialize(0);
}

struct Case {
    const char* name;
    std::optional<std::string> limit;  // VTK_SMP_MAX_THREADS
    int expected;                      // the count; 0: the processor count
    friend void PrintTo(const Case& c, std::ostream* os) { *os << c.name; }
};

class VtkThreadCountCases : public ::testing::TestWithParam<Case> {};

TEST_P(VtkThreadCountCases, TheCountIsVtksOwnAndNoLoopReadsItAgain) {
    const Case& c = GetParam();
    const int processors = static_cast<int>(std::thread::hardware_concurrency());
    auto& threads = vtk::detail::smp::vtkSMPToolsAPI::GetInstance();
    const std::string backend = threads.GetBackend();
    ForgetThreadCount();
    // VTK's default: no count, so every loop asks the machine.
    EXPECT_GT(ReadsByOneRange(), 0);
    {
        testsupport::ScopedEnv env;
        if (c.limit) env.Set("VTK_SMP_MAX_THREADS", *c.limit);
        else env.Unset("VTK_SMP_MAX_THREADS");
        threads.Initialize(0);
        const int inUse = threads.GetEstimatedNumberOfThreads();

        SettleVtkThreadCount();
        EXPECT_EQ(vtk::detail::smp::GetNumberOfThreadsSTDThread(),
                  c.expected ? std::min(c.expected, processors) : processors);
        EXPECT_EQ(ReadsByOneRange(), 0);
        // The backend in use keeps its count.
        EXPECT_EQ(threads.GetBackend(), backend);
        EXPECT_EQ(threads.GetEstimatedNumberOfThreads(), inUse);
    }
    ForgetThreadCount();
}

INSTANTIATE_TEST_SUITE_P(Limits, VtkThreadCountCases,
                         ::testing::Values(Case{"Unset", std::nullopt, 0}, Case{"One", std::string("1"), 1},
                                           Case{"Two", std::string("2"), 2}, Case{"Many", std::string("4096"), 0}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
