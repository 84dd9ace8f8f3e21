// Script behaviours driven by the engine, once per execution mode (see
// script_modes.h), each beside its baseline:
//   FrameOf10kScriptUpdates   one engine frame with 10,000 script behaviours
//                             whose Update is empty (nothing else in the frame)
//   ManagedLoopDirect10k      baseline: one native call into a C# loop that calls
//                             the same 10,000 Update methods directly
//   ManagedLoopDelegates10k   the same loop through one delegate per behaviour
//   AdaptorUpdateCall         one Update forwarded by the behaviour adaptor (the
//                             engine's virtual call included)
//   RawThunkUpdateCall        baseline: Mono's unmanaged thunk of the same Update
//                             called directly
#include <benchmark/benchmark.h>
#include <mono/metadata/object.h>

#include <memory>

#include "base/log.h"
#include "bench/script_modes.h"
#include "engine/core/behaviour.h"
#include "engine/core/clock.h"
#include "engine/core/engine.h"
#include "script/api/object_wrappers.h"
#include "script/hotfix/behaviour_adapter.h"
#include "script/runtime/domain.h"
#include "script/runtime/script_method.h"
#include "script/runtime/script_thunk.h"

namespace rovane::bench {

namespace {

constexpr int BEHAVIOURS = 10000;

// The engine, the set-up script domain and the 10,000 behaviours, made once
// and shared by the benchmarks of one run.
struct World {
    World() : domain(bench::SetUpScriptDomain().shared_from_this()) {
        domain->MakeCurrent();  // as the main thread is after a load
        Call("Make", {int32_t{BEHAVIOURS}});
        engine.RunFrame();  // Start for all of them
        first = std::get<script::ScriptObject>(Call("First"));
        adaptor = script::ObjectWrappers::ResolveAs<engine::Behaviour>(first.Get());
    }

    script::Value Call(const char* method, script::ValueList arguments = {}) {
        auto found = script::ScriptMethod::Find(*domain->FindType("Fixtures.EmptyUpdates"), method,
                                                static_cast<int>(arguments.size()));
        return found->Invoke({}, arguments);
    }
    script::ScriptThunk<void()> Loop(const char* method) {
        return script::ScriptThunk<void()>(
            *script::ScriptMethod::Find(*domain->FindType("Fixtures.EmptyUpdates"), method, 0));
    }

    base::CapturedLog log;
    std::shared_ptr<engine::ManualClock> clock = std::make_shared<engine::ManualClock>();
    engine::Engine engine{[this] {
        engine::EngineOptions options;
        options.clock = clock;
        return options;
    }()};
    std::shared_ptr<script::Domain> domain;
    script::ScriptObject first;
    engine::Behaviour* adaptor = nullptr;
};

World& TheWorld() {
    static World world;
    return world;
}

void Label(benchmark::State& state, int64_t callsPerIteration) {
    state.SetItemsProcessed(state.iterations() * callsPerIteration);
    state.SetLabel(std::string(script::ModeName(bench::Mode())));
}

void FrameOf10kScriptUpdates(benchmark::State& state) {
    World& world = TheWorld();
    for (auto _ : state) world.engine.RunFrame();  // the clock stands: no physics steps
    Label(state, BEHAVIOURS);
}

void ManagedLoopDirect10k(benchmark::State& state) {
    World& world = TheWorld();
    auto loop = world.Loop("CallDirect");
    for (auto _ : state) loop();
    Label(state, BEHAVIOURS);
}

void ManagedLoopDelegates10k(benchmark::State& state) {
    World& world = TheWorld();
    auto loop = world.Loop("CallDelegates");
    for (auto _ : state) loop();
    Label(state, BEHAVIOURS);
}

void AdaptorUpdateCall(benchmark::State& state) {
    World& world = TheWorld();
    engine::Behaviour* behaviour = world.adaptor;
    for (auto _ : state) {
        benchmark::DoNotOptimize(behaviour);
        behaviour->Update();
    }
    Label(state, 1);
}

void RawThunkUpdateCall(benchmark::State& state) {
    World& world = TheWorld();
    auto update = *script::ScriptMethod::Find(world.first.Type(), "Update", 0);
    using Entry = void (*)(MonoObject*, MonoException**);
    auto entry = reinterpret_cast<Entry>(mono_method_get_unmanaged_thunk(update.Native()));
    MonoObject* target = world.first.Get();
    for (auto _ : state) {
        MonoException* failure = nullptr;
        entry(target, &failure);
        benchmark::DoNotOptimize(failure);
    }
    Label(state, 1);
}

BENCHMARK(FrameOf10kScriptUpdates)->Unit(benchmark::kMicrosecond);
BENCHMARK(ManagedLoopDirect10k)->Unit(benchmark::kMicrosecond);
BENCHMARK(ManagedLoopDelegates10k)->Unit(benchmark::kMicrosecond);
BENCHMARK(AdaptorUpdateCall);
BENCHMARK(RawThunkUpdateCall);

}  // namespace

}  // namespace rovane::bench

int main(int argc, char** argv) {
    return rovane::bench::RunPerMode(argc, argv);
}
