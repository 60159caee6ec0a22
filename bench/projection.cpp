// RunProjection for the standard and the alternative defaults. The
// allocations counter counts operator new calls during the timed runs; it
// must stay 0 (the series and pipelines are static).
#include "model/projection.h"

#include <benchmark/benchmark.h>

#include <atomic>
#include <cstdlib>
#include <new>

#include "model/model_data.h"
#include "settings/settings.h"

namespace {
std::atomic<long> allocations{0};
// Out of line, so that the compiler does not pair malloc and free across
// the replaced operators.
[[gnu::noinline]] void* Take(std::size_t size) { return std::malloc(size == 0 ? 1 : size); }
[[gnu::noinline]] void Give(void* p) noexcept { std::free(p); }
}  // namespace

void* operator new(std::size_t size) {
  allocations.fetch_add(1, std::memory_order_relaxed);
  if (void* p = Take(size)) return p;
  throw std::bad_alloc();
}
void operator delete(void* p) noexcept { Give(p); }
void operator delete(void* p, std::size_t) noexcept { Give(p); }

namespace {

void Projection(benchmark::State& state) {
  const auto scenario = static_cast<int16_t>(state.range(0));
  settings::SettingsBlock.fill(0);
  model::SetScenarioDefaults(scenario == 1 ? 1 : 0, scenario);
  model::CurrentScenario = scenario;
  long during = 0;
  for (auto _ : state) {
    const long before = allocations.load(std::memory_order_relaxed);
    model::RunProjection();
    during += allocations.load(std::memory_order_relaxed) - before;
    benchmark::DoNotOptimize(model::TotalDeaths.data());
    benchmark::ClobberMemory();
  }
  state.counters["allocations"] = static_cast<double>(during);
  if (during != 0) state.SkipWithError("RunProjection allocated");
}
BENCHMARK(Projection)->Arg(0)->Arg(1);

}  // namespace

BENCHMARK_MAIN();
