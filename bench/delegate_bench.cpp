// One call of a script listener, once per execution mode:
//   ConvertedListenerCall  the engine's parameterless callback that the
//                          registered convertor made from a script delegate
//                          (runs the script detached from its invoker)
//   ButtonClick            a button's click with that listener, through the
//                          engine's event and the script listener list
//   ScriptDelegateInvoke   the same delegate invoked from native code without
//                          a convertor (the runtime's plain delegate call)
//   ManagedDelegateCall    the same delegate called by managed code in a loop
//                          (per call; the direct managed baseline)
//   RawMonoThunkCall       Mono's unmanaged thunk of the listener's method
//                          called directly (the least a native click can cost)
// The script domain is current, as on the main thread once a game is loaded.
// Repetitions interleaved; min and median.
#include <benchmark/benchmark.h>

#include <memory>
#include <string>

#include "base/files.h"
#include "base/log.h"
#include "bench/bench_support.h"
#include "bench/script_modes.h"
#include "engine/core/engine.h"
#include "engine/scene/scene_object.h"
#include "engine/ui/button.h"
#include "script/api/script_events.h"
#include "script/runtime/domain.h"
#include "script/runtime/native_callbacks.h"
#include "script/runtime/script_method.h"

namespace rovane::bench {

namespace {

script::Domain& SetUpDomain() {
    script::Domain& domain = bench::SetUpScriptDomain();
    domain.MakeCurrent();
    return domain;
}

script::ScriptMethod Method(const char* name, int parameters) {
    return *script::ScriptMethod::Find(*SetUpDomain().FindType("Fixtures.Bench"), name, parameters);
}

script::ScriptObject Listener() {
    return std::get<script::ScriptObject>(Method("Listener", 0).Invoke({}));
}

void Label(benchmark::State& state) {
    state.SetLabel(std::string(script::ModeName(bench::Mode())));
}

void ConvertedListenerCall(benchmark::State& state) {
    auto callback =
        script::ConvertScriptDelegate<script::EventCallback>(script::EVENT_CALLBACK, Listener().Get());
    for (auto _ : state) callback();
    Label(state);
}

void ButtonClick(benchmark::State& state) {
    SetUpDomain();
    engine::Engine engine;
    auto* button = engine::SceneObject::Create("Button")->AddComponent<engine::Button>();
    auto event = script::ScriptEvents::Find(script::ScriptEvents::HandleOf(button->onClick, *button));
    event->AddListener(Listener().Get());
    for (auto _ : state) button->Click();
    Label(state);
}

void ScriptDelegateInvoke(benchmark::State& state) {
    script::ScriptDelegate listener(Listener());
    for (auto _ : state) {
        script::Value result = listener.Invoke({});
        benchmark::DoNotOptimize(result);
    }
    Label(state);
}

void ManagedDelegateCall(benchmark::State& state) {
    constexpr int32_t CALLS = 1000;
    auto callDirectly = Method("CallDirectly", 2);
    script::ScriptObject listener = Listener();
    for (auto _ : state) {
        script::Value result = callDirectly.Invoke({}, {listener, CALLS});
        benchmark::DoNotOptimize(result);
    }
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations()) * CALLS);
    state.counters["ns_per_call"] =
        benchmark::Counter(static_cast<double>(state.iterations()) * CALLS,
                           benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
    Label(state);
}

void RawMonoThunkCall(benchmark::State& state) {
    using Entry = void (*)(MonoException**);
    auto count = reinterpret_cast<Entry>(mono_method_get_unmanaged_thunk(Method("Count", 0).Native()));
    for (auto _ : state) {
        MonoException* failure = nullptr;
        count(&failure);
        benchmark::DoNotOptimize(failure);
    }
    Label(state);
}

#define DELEGATE_BENCHMARK(name) \
    BENCHMARK(name)->Repetitions(7)->ComputeStatistics("min", bench::Min)->ReportAggregatesOnly(true)
DELEGATE_BENCHMARK(ConvertedListenerCall);
DELEGATE_BENCHMARK(ButtonClick);
DELEGATE_BENCHMARK(ScriptDelegateInvoke);
DELEGATE_BENCHMARK(ManagedDelegateCall);
DELEGATE_BENCHMARK(RawMonoThunkCall);

}  // namespace

}  // namespace rovane::bench

int main(int argc, char** argv) {
    rovane::base::CapturedLog quiet;
    return rovane::bench::RunPerMode(argc, argv);
}
