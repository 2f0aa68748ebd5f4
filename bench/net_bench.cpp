// bench/net_bench.cpp — the cost of a turn's message on the wire:
//   ./bench/benchmarks --benchmark_filter='BM_Turn'
// A busy turn: four commands of eight units each, what a player giving orders in a battle sends in
// 100 ms. The baselines copy the same number of bytes, the least any encoding could cost.
#include <benchmark/benchmark.h>

#include <cstring>

#include "net/messages.h"

namespace {

NetMessage busyTurn() {
    NetMessage m;
    m.kind = MessageKind::Turn;
    m.seat = 1;
    m.turn = 1000;
    for (int32_t k = 0; k < 4; ++k)
        m.commands.push_back({2001, 1, CommandKind::Move, {1, 2, 3, 4, 5, 6, 7, 8}, Cell(500 + k, 20, 500)});
    return m;
}

void BM_TurnEncode(benchmark::State& state) {
    const NetMessage m = busyTurn();
    std::vector<uint8_t> bytes;
    for (auto _ : state) {
        bytes.clear();
        encodeMessage(m, bytes);
        benchmark::DoNotOptimize(bytes.data());
    }
    state.counters["bytes"] = (double)bytes.size();
}
BENCHMARK(BM_TurnEncode);

void BM_TurnEncode_Baseline(benchmark::State& state) {
    std::vector<uint8_t> source;
    encodeMessage(busyTurn(), source);
    std::vector<uint8_t> bytes;
    for (auto _ : state) {
        bytes.clear();
        bytes.insert(bytes.end(), source.begin(), source.end());
        benchmark::DoNotOptimize(bytes.data());
    }
}
BENCHMARK(BM_TurnEncode_Baseline);

void BM_TurnDecode(benchmark::State& state) {
    std::vector<uint8_t> bytes;
    encodeMessage(busyTurn(), bytes);
    std::string why;
    for (auto _ : state) {
        NetMessage m;
        benchmark::DoNotOptimize(decodeMessage(bytes.data(), bytes.size(), m, why));
    }
}
BENCHMARK(BM_TurnDecode);

void BM_TurnDecode_Baseline(benchmark::State& state) {
    std::vector<uint8_t> bytes;
    encodeMessage(busyTurn(), bytes);
    for (auto _ : state) {
        std::vector<uint8_t> copy(bytes);
        benchmark::DoNotOptimize(copy.data());
    }
}
BENCHMARK(BM_TurnDecode_Baseline);

} // namespace
