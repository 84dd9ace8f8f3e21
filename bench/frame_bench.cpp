// Cost of the frame loop: an empty frame, and a frame that updates 10,000
// enabled behaviours with a trivial Update (reported per behaviour).
#include <benchmark/benchmark.h>

#include <memory>

#include "base/files.h"
#include "engine/behaviour.h"
#include "engine/engine.h"
#include "engine/scene_object.h"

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
    for (int i = 0; i < count; ++i) tickers.push_back(engine::SceneObject::Create("Ticker")->AddComponent<Ticker>());
    engine->RunFrame();  // Start
    for (auto _ : state) {
        // Frames 1/60 s apart: no physics step falls due (default step 0.02 s)
        // in most frames, so the figure is mostly Update and LateUpdate passes.
        clock->Advance(1.0 / 60);
        engine->RunFrame();
    }
    benchmark::DoNotOptimize(tickers.front()->updates);
    state.counters["ns_per_behaviour"] = benchmark::Counter(
        static_cast<double>(state.iterations()) * count, benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_FrameWithBehaviours)->Arg(10000);

}  // namespace

BENCHMARK_MAIN();
