// tests/support/pinned_threads.h — every thread of the process on a set of cores, for tests and
// benchmarks of the parts runner on a few (busy) cores.
#pragma once

#include <dirent.h>
#include <sched.h>

#include <cstdlib>

// Every thread of the process on `cores`; threads started later inherit it from the one that starts
// them, so the runner's helpers started meanwhile run there too.
inline void pinEveryThread(const cpu_set_t& cores) {
    DIR* tasks = opendir("/proc/self/task");
    if (!tasks) return;
    while (const dirent* task = readdir(tasks))
        if (const int id = std::atoi(task->d_name)) sched_setaffinity(id, sizeof cores, &cores);
    closedir(tasks);
}
