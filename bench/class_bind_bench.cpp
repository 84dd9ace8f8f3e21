// Binding script classes at scene load: 1,000 scene objects, each with a
// binder of one record that fills ten members from their texts, read and bound
// (the objects' creation included); beside the same 1,000 instances made and the same ten members set
// from the same texts directly in C#, in one managed call. Both execution modes,
// repetitions interleaved; min and median.
#include <benchmark/benchmark.h>

#include <memory>
#include <nlohmann/json.hpp>

#include "bench/bench_support.h"
#include "bench/script_modes.h"
#include "engine/core/clock.h"
#include "engine/core/engine.h"
#include "engine/scene/scene_format.h"
#include "script/binding/class_bind.h"
#include "script/hotfix/init.h"
#include "script/runtime/script_method.h"
#include "shell/app_setup.h"

namespace rovane::bench {

namespace {

using nlohmann::json;

// This one constant sets the number of scene objects, the argument passed to CreateDirect and the
// item count of both benchmarks, so their items per second stay comparable when it changes.
constexpr int RECORDS = 1000;

json Field(script::FieldType type, const char* name, const char* value) {
    return {{"fieldType", static_cast<int>(type)}, {"fieldName", name}, {"value", value}};
}

json Document() {
    const json fields = json::array(
        {Field(script::FieldType::Int, "a", "12"), Field(script::FieldType::Int, "b", "7"),
         Field(script::FieldType::Long, "c", "-9000000000"), Field(script::FieldType::Float, "d", "2.5"),
         Field(script::FieldType::Double, "e", "0.125"), Field(script::FieldType::String, "f", "text"),
         Field(script::FieldType::Bool, "g", "TRUE"), Field(script::FieldType::UInt, "h", "40000"),
         Field(script::FieldType::UShort, "i", "65000"), Field(script::FieldType::Decimal, "j", "19.90")});
    const json record = {{"Namespace", "Fixtures"},   {"Class", "BenchTarget"}, {"ActiveAfter", true},
                         {"RequireBindFields", true}, {"UseConstructor", true}, {"Fields", fields}};
    json objects = json::array();
    for (int id = 1; id <= RECORDS; ++id) {
        objects.push_back(
            {{"id", id},
             {"name", "Bound" + std::to_string(id)},
             {"components", json::array({{{"type", "ClassBind"},
                                          {"fields", {{"ScriptsToBind", json::array({record})}}}}})}});
    }
    return {{"objects", objects}};
}

std::shared_ptr<script::Domain> BindingDomain() {
    static std::shared_ptr<script::Domain> domain = [] {
        bench::StartRuntime();
        auto made = script::Domain::Create("BindingBench");
        made->LoadAssembly(*base::ReadFile(bench::Managed("BindingFixtures.dll")));
        script::ScriptRuntimeSetup::InitializeScriptRuntime(*made);
        made->MakeCurrent();
        return made;
    }();
    return domain;
}

void BM_BindAtSceneLoad(benchmark::State& state) {
    shell::AppSetup::RegisterTypes();
    auto clock = std::make_shared<engine::ManualClock>();
    engine::EngineOptions options;
    options.clock = clock;
    engine::Engine engine(options);
    std::atomic_store(&script::Init::appdomain, BindingDomain());
    const json document = Document();
    for (auto _ : state) {
        // Timed from the scene's objects on: with the runtime ready, binders
        // bind as they wake, inside the read; otherwise in the frame after
        // their wait.
        auto roots = engine::SceneFormat::Read(document);
        clock->Advance(0.011);
        engine.RunFrame();
        state.PauseTiming();
        for (auto* root : roots) engine::Object::DestroyImmediate(root);
        engine.RunFrame();
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations() * RECORDS);
}
BENCHMARK(BM_BindAtSceneLoad)
    ->Unit(benchmark::kMillisecond)
    ->Repetitions(7)
    ->ComputeStatistics("min", bench::Min)
    ->ReportAggregatesOnly(true);

void BM_SameInstancesDirectlyInCSharp(benchmark::State& state) {
    auto domain = BindingDomain();
    auto method = script::ScriptMethod::Find(*domain->FindType("Fixtures.BenchTarget"), "CreateDirect", 1);
    for (auto _ : state) benchmark::DoNotOptimize(method->Invoke({}, {RECORDS}));
    state.SetItemsProcessed(state.iterations() * RECORDS);
}
BENCHMARK(BM_SameInstancesDirectlyInCSharp)
    ->Unit(benchmark::kMillisecond)
    ->Repetitions(7)
    ->ComputeStatistics("min", bench::Min)
    ->ReportAggregatesOnly(true);

}  // namespace

}  // namespace rovane::bench

int main(int argc, char** argv) {
    return rovane::bench::RunPerMode(argc, argv);
}
