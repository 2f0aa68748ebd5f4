// saves/byte_cursor.h — little-endian reading and writing of bounded byte spans, for the file formats
// and the network's messages.
//
// A read past the end sets `failed` and yields 0, so a record is read whole and checked once, and no
// read can leave the span however the bytes lie.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

struct ByteCursor {
    const uint8_t* at; // the next byte to read
    size_t left;       // bytes from `at` to the span's end
    bool failed;       // a read asked for more than was left; sticky
};

inline ByteCursor byteCursorOver(const uint8_t* bytes, size_t size) { return ByteCursor{bytes, size, false}; }

// The next `bytes` bytes (at most 8) as a little-endian number; 0 and failed when fewer are left.
inline uint64_t readLittle(ByteCursor& c, int bytes) {
    if (c.failed || (size_t)bytes > c.left) {
        c.failed = true;
        return 0;
    }
    uint64_t v = 0;
    for (int i = bytes - 1; i >= 0; i--) v = v << 8 | c.at[i];
    c.at += bytes;
    c.left -= (size_t)bytes;
    return v;
}

inline int32_t readI32(ByteCursor& c) { return (int32_t)(uint32_t)readLittle(c, 4); }

inline void putLittle(std::vector<uint8_t>& out, uint64_t v, int bytes) {
    for (int i = 0; i < bytes; i++) out.push_back((uint8_t)(v >> (8 * i)));
}

inline void putI32(std::vector<uint8_t>& out, int32_t v) { putLittle(out, (uint32_t)v, 4); }
