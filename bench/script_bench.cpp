// Script runtime costs, once per execution mode (Mono starts once per process,
// so with no ROVANE_SCRIPT_MODE set the program runs itself once per mode):
//   InitLoad1MiB       Init::Load() of the sample game padded to 1 MiB, from an
//                      encrypted bundle: decrypt, new domain, load, set-up, entry;
//                      rss_per_load is what each load adds to the resident memory
//   RawMonoLoad1MiB    its baseline: a new Mono domain and the same plain bytes
//                      loaded into it through Mono's own calls, nothing else
//   ScriptCallCached   one native-to-script call of a cached static method (int Add(int, int))
//   ScriptCallThunk    the same call through a ScriptThunk (Mono's unmanaged thunk)
//                      with the method's domain current, as on the main thread after a load
//   RawMonoThunk       its baseline: Mono's unmanaged thunk of the same method called
//                      directly, the same domain current
//   ScriptCallThunkOtherDomain  the ScriptThunk call while another domain is current
//                      (it switches in and back)
//   NativeVirtualCall  the same addition behind a C++ virtual call, for scale
//   FrameworkCode/<where>/<work>  one framework operation called from script code
//                      (mscorlib text casing, System regular expressions,
//                      System.Core hash set), in a game domain and in the root
//                      domain; under the interpreter only the root domain runs
//                      the framework's ahead-of-time compiled code
//   ObjectHandle/<live>  handing out and resolving a script handle with <live>
//                      other handles alive
#include <benchmark/benchmark.h>
#include <mono/metadata/assembly.h>
#include <mono/metadata/image.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "assets/assets.h"
#include "base/files.h"
#include "base/log.h"
#include "bench/script_modes.h"
#include "engine/core/engine.h"
#include "engine/scene/scene_object.h"
#include "script/api/object_handles.h"
#include "script/hotfix/crypto_helper.h"
#include "script/hotfix/init.h"
#include "script/runtime/detail/mono_support.h"
#include "script/runtime/domain.h"
#include "script/runtime/runtime.h"
#include "script/runtime/script_assembly.h"
#include "script/runtime/script_method.h"
#include "script/runtime/script_thunk.h"
#include "tests/assets/loader_fixture.h"

namespace rovane::bench {

namespace {

constexpr const char* KEY = "0123456789abcdef";

// Resident memory of the process, in bytes.
double ResidentBytes() {
    long pages = 0;
    long resident = 0;
    if (std::FILE* statm = std::fopen("/proc/self/statm", "r")) {
        if (std::fscanf(statm, "%ld %ld", &pages, &resident) != 2) resident = 0;
        std::fclose(statm);
    }
    return static_cast<double>(resident) * static_cast<double>(sysconf(_SC_PAGESIZE));
}

void InitLoad1MiB(benchmark::State& state) {
    StartRuntime();
    base::CapturedLog log;  // keeps the game's lines off the terminal
    base::TemporaryFolder folder("rovane-bench");
    engine::Engine engine;
    auto plain = base::ReadFile(Managed("HotUpdateScripts1MiB.dll"));
    auto cipher = script::CryptoHelper::AesEncrypt(*plain, KEY);
    base::CreateDirectories(folder / "base");
    std::string path = "Assets/HotUpdateResources/Dll/HotUpdateScripts.bytes";
    assets::test::WriteBundle(folder / "base", "dll.bundle",
                              {{path, "TextAsset", std::string(cipher->begin(), cipher->end())}});
    assets::test::WriteManifestBundle(folder / "base",
                                      assets::test::MakeManifest({{"dll.bundle", {}, {path}}}));
    assets::Assets::Reset();
    assets::AssetLoader& loader = assets::Assets::Loader();
    auto request = assets::test::InitializeFrom(engine, loader, folder / "base/", folder / "update/");
    loader.AddSearchPath("Assets/HotUpdateResources/Dll");
    script::Init* init = engine::SceneObject::Create("Launcher")->AddComponent<script::Init>();
    init->Key = KEY;
    init->Load();  // the first load pays for what every later one shares
    double before = ResidentBytes();
    for (auto _ : state) {
        init->Load();
        if (!script::Init::Inited) state.SkipWithError("the load failed");
    }
    state.counters["rss_per_load"] = (ResidentBytes() - before) / static_cast<double>(state.iterations());
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(plain->size()));
    state.SetLabel(std::string(script::ModeName(Mode())));
}

void RawMonoLoad1MiB(benchmark::State& state) {
    StartRuntime();
    auto plain = base::ReadFile(Managed("HotUpdateScripts1MiB.dll"));
    MonoDomain* root = script::Runtime::Get().RootDomain();
    int loads = 0;
    auto load = [&] {
        script::detail::DomainScope fromRoot(root);
        MonoDomain* domain = mono_domain_create_appdomain(const_cast<char*>("Raw"), nullptr);
        script::detail::DomainScope in(domain);
        std::string name = "raw-" + std::to_string(++loads) + ".dll";
        MonoImageOpenStatus status = MONO_IMAGE_OK;
        MonoImage* image = mono_image_open_from_data_with_name(
            plain->data(), static_cast<uint32_t>(plain->size()), 1, &status, 0, name.c_str());
        MonoAssembly* assembly =
            image ? mono_assembly_load_from_full(image, name.c_str(), &status, 0) : nullptr;
        if (assembly == nullptr) state.SkipWithError("the raw load failed");
        if (image) mono_image_close(image);
    };
    load();
    double before = ResidentBytes();
    for (auto _ : state) load();
    state.counters["rss_per_load"] = (ResidentBytes() - before) / static_cast<double>(state.iterations());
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

// The fixtures' framework type in the root domain, with the framework
// assemblies loaded there first (so that their ahead-of-time images are
// attached; Mono attaches them only to assemblies first loaded in the root
// domain, and uses them only there).
std::optional<script::ScriptType> RootFrameworkWork() {
    MonoDomain* root = script::Runtime::Get().RootDomain();
    script::detail::DomainScope scope(root);
    for (const char* framework : {"System", "System.Core"}) {
        MonoAssemblyName* name = mono_assembly_name_new(framework);
        MonoImageOpenStatus status = MONO_IMAGE_OK;
        mono_assembly_load(name, nullptr, &status);
        mono_assembly_name_free(name);
    }
    MonoAssembly* assembly = mono_domain_assembly_open(root, Managed("ScriptFixtures.dll").c_str());
    if (assembly == nullptr) return std::nullopt;
    return script::ScriptAssembly(assembly, root).FindType("Fixtures.FrameworkWork");
}

// The fixtures' framework work, in a game domain (0) or in the root domain (1).
void FrameworkCode(benchmark::State& state) {
    StartRuntime();
    static std::optional<script::ScriptType> inRoot = RootFrameworkWork();
    static std::shared_ptr<script::Domain> game = [] {
        auto made = FixtureDomain();
        made->MakeCurrent();
        return made;
    }();
    std::optional<script::ScriptType> type =
        state.range(0) == 0 ? game->FindType("Fixtures.FrameworkWork") : inRoot;
    if (!type) {
        state.SkipWithError("no framework work");
        return;
    }
    static const char* const WORK[] = {"Corlib", "SystemRegex", "CoreSet"};
    script::ScriptMethod::Find(*type, "Prepare", 0)->Invoke({});
    script::ScriptThunk<int32_t()> work(*script::ScriptMethod::Find(*type, WORK[state.range(1)], 0));
    for (auto _ : state) {
        int32_t result = work();
        benchmark::DoNotOptimize(result);
    }
    state.SetLabel(std::string(script::ModeName(Mode())) +
                   (state.range(0) == 0 ? " game domain " : " root domain ") + WORK[state.range(1)]);
}

void ObjectHandle(benchmark::State& state) {
    engine::Engine engine;
    std::vector<engine::SceneObject*> live;
    for (int64_t i = 0; i < state.range(0); ++i) {
        live.push_back(engine::SceneObject::Create("Live"));
        script::ObjectHandles::Handle(live.back());
    }
    size_t next = 0;
    for (auto _ : state) {
        engine::SceneObject* object = live[next++ % live.size()];
        int64_t handle = script::ObjectHandles::Handle(object);
        benchmark::DoNotOptimize(script::ObjectHandles::Resolve(handle));
    }
    for (engine::SceneObject* object : live) engine::Object::DestroyImmediate(object);
}

BENCHMARK(InitLoad1MiB)->Iterations(20)->Unit(benchmark::kMillisecond);
BENCHMARK(RawMonoLoad1MiB)->Iterations(20)->Unit(benchmark::kMillisecond);
BENCHMARK(ScriptCallCached);
BENCHMARK(ScriptCallThunk);
BENCHMARK(RawMonoThunk);
BENCHMARK(ScriptCallThunkOtherDomain);
BENCHMARK(NativeVirtualCall);
BENCHMARK(FrameworkCode)->ArgsProduct({{0, 1}, {0, 1, 2}})->Unit(benchmark::kMicrosecond);
BENCHMARK(ObjectHandle)->Arg(100)->Arg(10000)->Arg(100000);

}  // namespace

}  // namespace rovane::bench

int main(int argc, char** argv) {
    return rovane::bench::RunPerMode(argc, argv);
}
