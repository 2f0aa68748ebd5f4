// sim/core_count.cpp — the affinity mask's core count.
#include "sim/core_count.h"

#include <sched.h>

// ---------------------------------------------------------------------------------------------------
// Functions
// ---------------------------------------------------------------------------------------------------

int usableCoreCount() {
    cpu_set_t allowed;
    CPU_ZERO(&allowed);
    // Pid 0 asks for the calling thread's mask; the call fails when the kernel's mask is wider
    // than cpu_set_t, and the count falls back to 1.
    if (sched_getaffinity(0, sizeof allowed, &allowed) != 0) return 1;
    int cores = CPU_COUNT(&allowed);
    return cores > 0 ? cores : 1;
}
