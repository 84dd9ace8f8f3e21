// Script runtime costs, once per execution mode (Mono starts once per process,
// so with no ROVANE_SCRIPT_MODE set the program runs itself once per mode):
//   InitLoad1MiB       Init::Load() of the sample game padded to 1 MiB, from an
//                      encrypted bundle: decrypt, new domain, load, set-up, entry
//   ScriptCallCached   one native-to-script call of a cached static method (int Add(int, int))
//   ScriptCallThunk    the same call through a ScriptThunk (Mono's unmanaged thunk)
//                      with the method's domain current, as on the main thread after a load
//   RawMonoThunk       its baseline: Mono's unmanaged thunk of the same method called
//                      directly, the same domain current
//   ScriptCallThunkOtherDomain  the ScriptThunk call while another domain is current
//                      (it switches in and back)
//   NativeVirtualCall  the same addition behind a C++ virtual call, for scale
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "assets/assets.h"
#include "base/files.h"
#include "base/log.h"
#include "bench/script_modes.h"
#include "engine/engine.h"
#include "engine/scene_object.h"
#include "hotfix/crypto_helper.h"
#include "hotfix/init.h"
#include "script/domain.h"
#include "script/runtime.h"
#include "script/script_method.h"
#include "script/script_thunk.h"
#include "tests/assets/loader_fixture.h"

namespace {

constexpr const char* KEY = "0123456789abcdef";

using bench_support::Managed;
using bench_support::Mode;
using bench_support::StartRuntime;

void InitLoad1MiB(benchmark::State& state) {
    StartRuntime();
    base::CapturedLog log;  // keeps the game's lines off the terminal
    base::TemporaryFolder folder("rovane-bench");
    engine::Engine engine;
    auto plain = base::ReadFile(Managed("HotUpdateScripts1MiB.dll"));
    auto cipher = Rovane::Core::CryptoHelper::AesEncrypt(*plain, KEY);
    base::CreateDirectories(folder / "base");
    std::string path = "Assets/HotUpdateResources/Dll/HotUpdateScripts.bytes";
    assets::testing::WriteBundle(folder / "base", "dll.bundle",
                                 {{path, "TextAsset", std::string(cipher->begin(), cipher->end())}});
    assets::testing::WriteManifestBundle(folder / "base", assets::testing::MakeManifest({{"dll.bundle", {}, {path}}}));
    assets::Assets::Reset();
    assets::AssetLoader& loader = assets::Assets::Loader();
    auto request = assets::testing::InitializeFrom(engine, loader, folder / "base/", folder / "update/");
    loader.AddSearchPath("Assets/HotUpdateResources/Dll");
    Init* init = engine::SceneObject::Create("Launcher")->AddComponent<Init>();
    init->Key = KEY;
    for (auto _ : state) {
        init->Load();
        if (!Init::Inited) state.SkipWithError("the load failed");
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(plain->size()));
    state.SetLabel(std::string(script::ModeName(Mode())));
}

void ScriptCallCached(benchmark::State& state) {
    StartRuntime();
    auto domain = script::Domain::Create("Bench");
    domain->LoadAssembly(*base::ReadFile(Managed("ScriptFixtures.dll")));
    auto add = *script::ScriptMethod::Find(*domain->FindType("Fixtures.Calls"), "Add", 2);
    const script::ValueList arguments{int32_t{20}, int32_t{22}};
    for (auto _ : state) {
        script::Value result = add.Invoke({}, arguments);
        benchmark::DoNotOptimize(result);
    }
    state.SetLabel(std::string(script::ModeName(Mode())));
}

std::shared_ptr<script::Domain> FixtureDomain() {
    auto domain = script::Domain::Create("Bench");
    domain->LoadAssembly(*base::ReadFile(Managed("ScriptFixtures.dll")));
    return domain;
}

script::ScriptMethod AddMethod(script::Domain& domain) {
    return *script::ScriptMethod::Find(*domain.FindType("Fixtures.Calls"), "Add", 2);
}

// The same method through a ScriptThunk (Mono's unmanaged thunk: a direct
// native entry, no argument conversion, no boxing of the result), with its
// domain current.
void ScriptCallThunk(benchmark::State& state) {
    StartRuntime();
    auto domain = FixtureDomain();
    domain->MakeCurrent();
    script::ScriptThunk<int32_t(int32_t, int32_t)> add(AddMethod(*domain));
    for (auto _ : state) {
        int32_t result = add(20, 22);
        benchmark::DoNotOptimize(result);
    }
    state.SetLabel(std::string(script::ModeName(Mode())));
}

void RawMonoThunk(benchmark::State& state) {
    StartRuntime();
    auto domain = FixtureDomain();
    domain->MakeCurrent();
    using Entry = int32_t (*)(int32_t, int32_t, MonoException**);
    auto add = reinterpret_cast<Entry>(mono_method_get_unmanaged_thunk(AddMethod(*domain).Native()));
    for (auto _ : state) {
        MonoException* failure = nullptr;
        int32_t result = add(20, 22, &failure);
        benchmark::DoNotOptimize(result);
        benchmark::DoNotOptimize(failure);
    }
    state.SetLabel(std::string(script::ModeName(Mode())));
}

void ScriptCallThunkOtherDomain(benchmark::State& state) {
    StartRuntime();
    auto domain = FixtureDomain();
    auto other = script::Domain::Create("Other");
    other->MakeCurrent();
    script::ScriptThunk<int32_t(int32_t, int32_t)> add(AddMethod(*domain));
    for (auto _ : state) {
        int32_t result = add(20, 22);
        benchmark::DoNotOptimize(result);
    }
    state.SetLabel(std::string(script::ModeName(Mode())));
}

struct Adder {
    virtual ~Adder() = default;
    virtual int Add(int a, int b) const = 0;
};
struct PlainAdder : Adder {
    int Add(int a, int b) const override { return a + b; }
};
struct OtherAdder : Adder {
    int Add(int a, int b) const override { return a - b; }
};

void NativeVirtualCall(benchmark::State& state) {
    // Chosen at run time, so that the compiler cannot devirtualise the call.
    volatile int pick = 0;
    std::unique_ptr<Adder> adder;
    if (pick == 0) {
        adder = std::make_unique<PlainAdder>();
    } else {
        adder = std::make_unique<OtherAdder>();
    }
    int a = 20;
    for (auto _ : state) {
        benchmark::DoNotOptimize(adder);
        int result = adder->Add(a, 22);
        benchmark::DoNotOptimize(result);
    }
}

BENCHMARK(InitLoad1MiB)->Iterations(20)->Unit(benchmark::kMillisecond);
BENCHMARK(ScriptCallCached);
BENCHMARK(ScriptCallThunk);
BENCHMARK(RawMonoThunk);
BENCHMARK(ScriptCallThunkOtherDomain);
BENCHMARK(NativeVirtualCall);

}  // namespace

int main(int argc, char** argv) { return bench_support::RunPerMode(argc, argv); }
