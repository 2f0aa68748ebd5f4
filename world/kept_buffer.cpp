// world/kept_buffer.cpp — working memory kept from build to build.
#include "world/kept_buffer.h"

#include "render/mesh.h"

// ---------------------------------------------------------------------------------------------------
// Functions
// ---------------------------------------------------------------------------------------------------

void* keptRoom(KeptBuffer& buffer, size_t bytes, AllocationFaults* faults, bool zeroed) {
    // A reused block keeps its old bytes even with `zeroed`; a 0-byte request on an empty buffer
    // still goes on to allocate.
    if (bytes <= buffer.room && buffer.data) return buffer.data;
    freeKept(buffer);
    // Asking for at least 1 byte keeps null meaning failure, even when `bytes` is 0.
    buffer.data = zeroed ? meshCalloc(bytes ? bytes : 1, 1, faults) : meshMalloc(bytes ? bytes : 1, faults);
    if (buffer.data) buffer.room = bytes;
    return buffer.data;
}

void freeKept(KeptBuffer& buffer) {
    std::free(buffer.data);
    // Cleared so that a repeated call frees null, which does nothing.
    buffer.data = nullptr;
    buffer.room = 0;
}
