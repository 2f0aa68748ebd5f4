// geometry/game_time.h — comparing and advancing the game's millisecond times across their wrap.
//
// Game time is a 32-bit signed count of ms that turns negative after 2^31 ms (about 24.8 days of play).
// Every layer that keeps a time (the clock, unit steps, drawing between cells) compares times only through
// these, taken in unsigned arithmetic: right across the wrap while two times are less than 2^31 ms apart,
// and never a signed overflow.
#pragma once

#include <cstdint>

// Game ms from `from` to `to`: negative when `to` comes first.
inline int32_t gameMsBetween(int32_t from, int32_t to) { return (int32_t)((uint32_t)to - (uint32_t)from); }

// The game time `ms` after `time`.
inline int32_t gameMsAfter(int32_t time, int32_t ms) { return (int32_t)((uint32_t)time + (uint32_t)ms); }
