// sim/core_count.h — how many cores this process may run on.
#pragma once

// ---------------------------------------------------------------------------------------------------
// Functions
// ---------------------------------------------------------------------------------------------------

// The cores in the process's affinity mask (what taskset or a container allows), at least 1. The
// machine's total core count would overstate it whenever the process is pinned.
int usableCoreCount();
