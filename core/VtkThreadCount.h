// The thread count of VTK's parallel loops, settled once at the start.
#pragma once

// Every parallel loop of VTK (every range or bounds of a data array, several
// per prop and draw) makes a thread-local store for each backend built in,
// and the plain-threads one asks the machine for its processor count when
// none was set, which the C library reads from sysfs each time. This sets
// that backend's count to what it would take (the processor count, or
// VTK_SMP_MAX_THREADS where set and smaller), so later loops read no file.
// The backend in use and its own count are left as they were.
void SettleVtkThreadCount();
