// Two set-ups timed in turns, so that both meet the same load on a shared, noisy machine and their ratio holds
// where their absolute figures do not. Each benchmark iteration is one turn: the small set-up is built afresh,
// warmed up, timed in batches of frames and torn down, then the large one the same way. The counters are the
// median time of one frame in each (µs) and their ratio, large over small.
//
//   struct Field { explicit Field(int n); void Frame(); };
//   void BM_Ratio(benchmark::State& s) {
//     bench::MeasureInTurns(s, 200, 10, [] { return std::make_unique<Field>(1000); },
//                           [] { return std::make_unique<Field>(100000); });
//   }
//   BENCHMARK(BM_Ratio)->Iterations(5);
#pragma once

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <vector>

namespace bench {

inline double Median(std::vector<double> v) {
  if (v.empty()) return 0;
  std::nth_element(v.begin(), v.begin() + static_cast<std::ptrdiff_t>(v.size() / 2), v.end());
  return v[v.size() / 2];
}

// Per-frame times (µs) of `batches` batches of `frames` frames, after `warmup` untimed frames.
template <class Fixture>
void TimeFrames(Fixture& f, int warmup, int frames, int batches, std::vector<double>& out) {
  using Clock = std::chrono::steady_clock;
  for (int i = 0; i < warmup; ++i) f.Frame();
  for (int b = 0; b < batches; ++b) {
    auto t0 = Clock::now();
    for (int i = 0; i < frames; ++i) f.Frame();
    auto t1 = Clock::now();
    out.push_back(std::chrono::duration<double, std::micro>(t1 - t0).count() / frames);
  }
}

template <class MakeSmall, class MakeLarge>
void MeasureInTurns(benchmark::State& state, int frames, int batches, MakeSmall makeSmall, MakeLarge makeLarge,
                    int warmup = 10) {
  std::vector<double> small, large;
  for (auto _ : state) {
    {
      auto f = makeSmall();
      TimeFrames(*f, warmup, frames, batches, small);
    }
    {
      auto f = makeLarge();
      TimeFrames(*f, warmup, frames, batches, large);
    }
  }
  double s = Median(small), l = Median(large);
  state.counters["small_us"] = s;
  state.counters["large_us"] = l;
  state.counters["ratio"] = s > 0 ? l / s : 0;
}

}  // namespace bench
