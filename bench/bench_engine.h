// An engine for the benchmarks that build scenes: a manual clock, a
// temporary persistent data folder, a fixed reachability, one pool thread,
// and the app's stored types registered. Header-only; the benchmark's thread.
#pragma once

#include <memory>

#include "base/files.h"
#include "engine/core/engine.h"
#include "shell/app_setup.h"

namespace rovane::bench {

struct BenchEngine {
    base::TemporaryFolder folder{"rovane-bench-engine"};
    std::unique_ptr<engine::Engine> engine;

    BenchEngine() {
        shell::AppSetup::RegisterTypes();
        engine::EngineOptions options;
        options.clock = std::make_shared<engine::ManualClock>();
        options.persistentDataPath = folder.Path();
        options.reachability = std::make_shared<engine::FixedReachabilityProbe>();
        options.poolThreads = 1;
        engine = std::make_unique<engine::Engine>(std::move(options));
    }
};

}  // namespace rovane::bench
