#include "core/VtkThreadCount.h"

// vtkSMPTools.h does not compile as C++20; its calls go to this interface.
#include <SMP/Common/vtkSMPToolsAPI.h>

#include <string>

void SettleVtkThreadCount() {
    auto& threads = vtk::detail::smp::vtkSMPToolsAPI::GetInstance();
    const std::string active = threads.GetBackend();
    if (!threads.SetBackend("STDThread")) return;
    // Without a count VTK takes VTK_SMP_MAX_THREADS again, or none.
    threads.Initialize(0);
    threads.Initialize(threads.GetEstimatedNumberOfThreads());
    if (active == threads.GetBackend()) return;
    threads.SetBackend(active.c_str());
    threads.Initialize(0);
}
