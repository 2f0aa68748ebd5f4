// world/kept_buffer.h — working memory a build keeps from one run to the next, grown when needed.
#pragma once

#include <cstddef>
#include <cstdlib>
#include <cstring>

struct AllocationFaults; // render/mesh.h

// ---------------------------------------------------------------------------------------------------
// Types
// ---------------------------------------------------------------------------------------------------

struct KeptBuffer {
    void* data;  // owned; null when empty
    size_t room; // bytes `data` holds
};

// ---------------------------------------------------------------------------------------------------
// Functions
// ---------------------------------------------------------------------------------------------------

// At least `bytes` bytes, the old contents lost when it grows (new room zeroed when `zeroed`); null,
// with the buffer emptied, when the memory is not there. Allocating and freeing anew every build would
// cost system calls and, with helper threads about, cross-core TLB flushes. `faults` may be null.
void* keptRoom(KeptBuffer& buffer, size_t bytes, AllocationFaults* faults, bool zeroed = false);

void freeKept(KeptBuffer& buffer);
