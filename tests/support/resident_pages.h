// tests/support/resident_pages.h — how much of a grid's mapping the kernel backs, for tests that a grid
// stays light.
#pragma once

#include <sys/mman.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <vector>

#include "sim/grid.h"

// Pages of the grid backed by memory, or mapped to the zero page by a read; SIZE_MAX if it cannot tell.
inline size_t residentPages(const BlockGrid& grid) {
    const size_t page = (size_t)sysconf(_SC_PAGESIZE);
    std::vector<unsigned char> flags((grid.mappedBytes + page - 1) / page);
    if (mincore(grid.cells, grid.mappedBytes, flags.data()) != 0) return SIZE_MAX;
    size_t n = 0;
    for (unsigned char f : flags) n += f & 1;
    return n;
}

// Pages of the grid that hold a byte other than zero. Reading maps the rest to the zero page, so count
// residentPages first.
inline size_t nonZeroPages(const BlockGrid& grid) {
    const size_t page = (size_t)sysconf(_SC_PAGESIZE);
    size_t n = 0;
    for (size_t start = 0; start < grid.byteCount; start += page) {
        const size_t end = start + page < grid.byteCount ? start + page : grid.byteCount;
        size_t i = start;
        while (i < end && grid.cells[i] == 0) i++;
        n += i < end;
    }
    return n;
}
