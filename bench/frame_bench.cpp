// Cost of the frame loop: an empty frame; a frame that updates 10,000
// enabled behaviours with a trivial Update (reported per behaviour), beside a
// plain loop of virtual calls over 10,000 separately allocated objects (the
// floor a frame loop can approach); and the engine's shutdown with many
// behaviours (reported per behaviour: flat when shutdown is linear).
#include <benchmark/benchmark.h>

#include <chrono>
#include <memory>
#include <vector>

#include "base/files.h"
#include "engine/core/behaviour.h"
#include "engine/core/engine.h"
#include "engine/scene/scene_object.h"

namespace rovane::bench {

namespace {

class Ticker : public engine::Behaviour {
  public:
    int updates = 0;
    void Update() override { ++updates; }
};

std::unique_ptr<engine::Engine> MakeEngine(const std::shared_ptr<engine::ManualClock>& clock,
                                           const std::string& folder) {
    engine::EngineOptions options;
    options.clock = clock;
    options.persistentDataPath = folder;
    options.reachability = std::make_shared<engine::FixedReachabilityProbe>();
    options.poolThreads = 1;
    return std::make_unique<engine::Engine>(std::move(options));
}

void PerItem(benchmark::State& state, int64_t count, const char* name) {
    state.counters[name] =
        benchmark::Counter(static_cast<double>(state.iterations()) * static_cast<double>(count),
                           benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

void BM_EmptyFrame(benchmark::State& state) {
    base::TemporaryFolder folder("rovane-frame-bench");
    auto clock = std::make_shared<engine::ManualClock>();
    auto engine = MakeEngine(clock, folder.Path());
    for (auto _ : state) {
        clock->Advance(1.0 / 60);
        engine->RunFrame();
    }
}
BENCHMARK(BM_EmptyFrame);

void BM_FrameWithBehaviours(benchmark::State& state) {
    const auto count = static_cast<int>(state.range(0));
    base::TemporaryFolder folder("rovane-frame-bench");
    auto clock = std::make_shared<engine::ManualClock>();
    auto engine = MakeEngine(clock, folder.Path());
    std::vector<Ticker*> tickers;
    for (int i = 0; i < count; ++i)
        tickers.push_back(engine::SceneObject::Create("Ticker")->AddComponent<Ticker>());
    engine->RunFrame();  // Start
    for (auto _ : state) {
        // Frames 1/60 s apart: no physics step falls due (default step 0.02 s)
        // in most frames, so the figure is mostly the Update pass.
        clock->Advance(1.0 / 60);
        engine->RunFrame();
    }
    benchmark::DoNotOptimize(tickers.front()->updates);
    PerItem(state, count, "ns_per_behaviour");
}
BENCHMARK(BM_FrameWithBehaviours)->Arg(10000);

// The baseline: what one virtual call per object costs with nothing around it.
class PlainObject {
  public:
    virtual ~PlainObject() = default;
    virtual void Update() = 0;
};

// Not inlined: the loop must make a call per object, as the engine does (the
// engine's pass cannot see the behaviours' types; here the compiler could).
class PlainTicker : public PlainObject {
  public:
    int updates = 0;
    [[gnu::noinline]] void Update() override { ++updates; }
};

void BM_PlainVirtualLoop(benchmark::State& state) {
    const auto count = static_cast<int>(state.range(0));
    std::vector<std::unique_ptr<PlainObject>> objects;
    std::vector<PlainTicker*> tickers;
    for (int i = 0; i < count; ++i) {
        auto ticker = std::make_unique<PlainTicker>();
        tickers.push_back(ticker.get());
        objects.push_back(std::move(ticker));
    }
    for (auto _ : state) {
        for (const auto& object : objects) object->Update();
        benchmark::ClobberMemory();
    }
    benchmark::DoNotOptimize(tickers.front()->updates);
    PerItem(state, count, "ns_per_object");
}
BENCHMARK(BM_PlainVirtualLoop)->Arg(10000);

// Destroying an engine that holds `count` behaviours (one per object): every
// behaviour gets OnApplicationQuit, OnDisable and OnDestroy.
void BM_Shutdown(benchmark::State& state) {
    const auto count = static_cast<int>(state.range(0));
    base::TemporaryFolder folder("rovane-frame-bench");
    for (auto _ : state) {
        auto clock = std::make_shared<engine::ManualClock>();
        auto engine = MakeEngine(clock, folder.Path());
        for (int i = 0; i < count; ++i) engine::SceneObject::Create("Ticker")->AddComponent<Ticker>();
        engine->RunFrame();
        const auto start = std::chrono::steady_clock::now();
        engine.reset();
        state.SetIterationTime(
            std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
    }
    PerItem(state, count, "ns_per_behaviour");
}
BENCHMARK(BM_Shutdown)->Arg(10000)->Arg(40000)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace

}  // namespace rovane::bench

BENCHMARK_MAIN();
