// The script API's vectors and quaternion with and without the value-type
// binders (Mono starts once per process, so with no ROVANE_SCRIPT_MODE set the
// program runs itself once per mode). Figures are per operation, in the
// counter ns_per_op (printed with the library's trailing "s"):
//   Vector3Loop/plain    the arithmetic loop of Fixtures.ValueTypeCalls.Move
//                        in a domain without binders (all C#)
//   Vector3Loop/binders  the same loop in a domain with the binders
//                        registered, as the script runtime set-up does
//   Op/<member>/csharp   one table member through the API's C# (a domain
//                        without binders), per operation
//   Op/<member>/native   the same member through the binder's internal call
//   Op/<member>/api      the public member in a domain with the binders: what
//                        a game gets
// Each is run 5 times; the min and median are reported.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdlib>
#include <memory>
#include <string>

#include "base/files.h"
#include "bench/script_modes.h"
#include "script/api/call_binding_table.h"
#include "script/hotfix/register_value_type_binder_helper.h"
#include "script/runtime/domain.h"
#include "script/runtime/runtime.h"
#include "script/runtime/script_method.h"

namespace rovane::bench {

namespace {

constexpr int32_t LOOP = 2000;

constexpr const char* MEMBERS[] = {
    "Vector3.NewVector3",
    "Vector3.NewVector3_2",
    "Vector3.Vector3_Add",
    "Vector3.Vector3_Subtraction",
    "Vector3.Vector3_Multiply",
    "Vector3.Vector3_Multiply2",
    "Vector3.Vector3_Division",
    "Vector3.Vector3_Negate",
    "Vector3.Vector3_Equality",
    "Vector3.Vector3_Inequality",
    "Vector3.Vector3_Dot",
    "Vector3.Vector3_Cross",
    "Vector3.Vector3_Distance",
    "Vector3.Get_Magnitude",
    "Vector3.Get_SqrMagnitude",
    "Vector3.Get_Normalized",
    "Vector3.Get_One",
    "Vector3.Get_Zero",
    "Vector2.NewVector2",
    "Vector2.Vector2_Add",
    "Vector2.Vector2_Subtraction",
    "Vector2.Vector2_Multiply",
    "Vector2.Vector2_Multiply2",
    "Vector2.Vector2_Division",
    "Vector2.Vector2_Negate",
    "Vector2.Vector2_Equality",
    "Vector2.Vector2_Inequality",
    "Vector2.Vector2_Implicit",
    "Vector2.Vector2_Implicit2",
    "Vector2.Vector2_Dot",
    "Vector2.Vector2_Distance",
    "Vector2.Get_Magnitude",
    "Vector2.Get_SqrMagnitude",
    "Vector2.Get_Normalized",
    "Vector2.Get_One",
    "Vector2.Get_Zero",
    "Quaternion.NewQuaternion",
    "Quaternion.Quaternion_Multiply",
    "Quaternion.Quaternion_Multiply2",
    "Quaternion.Quaternion_Equality",
    "Quaternion.Quaternion_Inequality",
    "Quaternion.Quaternion_Dot",
    "Quaternion.Quaternion_Angle",
    "Quaternion.Quaternion_Euler",
    "Quaternion.Quaternion_Euler2",
    "Quaternion.Get_EulerAngle",
    "Quaternion.Get_Identity",
};

// A domain with the fixtures and the engine's call bindings; with the binders
// registered first when `binders` is set, as the script runtime set-up does.
std::shared_ptr<script::Domain> MakeDomain(bool binders) {
    bench::StartRuntime();
    auto domain = script::Domain::Create(binders ? "Binders" : "Plain");
    domain->LoadAssembly(*base::ReadFile(bench::Managed("ScriptFixtures.dll")));
    if (binders) script::RegisterValueTypeBinderHelper::HelperRegister(*domain);
    script::InitializeCallBindings(*domain, script::EngineCallBindings());
    return domain;
}

script::Domain& Plain() {
    static auto domain = MakeDomain(false);
    return *domain;
}

script::Domain& Bound() {
    static auto domain = MakeDomain(true);
    return *domain;
}

script::ScriptMethod Find(script::Domain& domain, const char* method, int arguments) {
    return *script::ScriptMethod::Find(*domain.FindType("Fixtures.ValueTypeCalls"), method, arguments);
}

void PerOperation(benchmark::State& state, bool perItem) {
    state.counters["ns_per_op"] =
        benchmark::Counter(static_cast<double>(perItem ? LOOP : 1) * 1e-9,
                           benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
    state.SetLabel(std::string(script::ModeName(Mode())));
}

void Vector3Loop(benchmark::State& state, bool binders) {
    script::Domain& domain = binders ? Bound() : Plain();
    script::ScriptMethod move = Find(domain, "Move", 1);
    const script::ValueList arguments{LOOP};
    for (auto _ : state) {
        script::Value result = move.Invoke({}, arguments);
        benchmark::DoNotOptimize(result);
    }
    PerOperation(state, true);
}

// `variant`: 0 the C# path (no binders), 1 the binder's internal call, 2 the
// public member with the binders.
void Operation(benchmark::State& state, std::string member, int variant) {
    script::Domain& domain = variant == 0 ? Plain() : Bound();
    script::ScriptMethod loop = Find(domain, "Loop", 3);
    const script::ValueList arguments{member, variant == 1, LOOP};
    for (auto _ : state) {
        script::Value result = loop.Invoke({}, arguments);
        benchmark::DoNotOptimize(result);
    }
    PerOperation(state, true);
}

double Min(const std::vector<double>& values) {
    return *std::min_element(values.begin(), values.end());
}

void Register() {
    auto configure = [](benchmark::internal::Benchmark* b) {
        b->Repetitions(5)
            ->ReportAggregatesOnly(true)
            ->ComputeStatistics("min", Min)
            ->Unit(benchmark::kMicrosecond);
    };
    configure(benchmark::RegisterBenchmark("Vector3Loop/plain", Vector3Loop, false));
    configure(benchmark::RegisterBenchmark("Vector3Loop/binders", Vector3Loop, true));
    for (const char* member : MEMBERS) {
        const char* variants[] = {"csharp", "native", "api"};
        for (int variant = 0; variant < 3; ++variant) {
            std::string name = std::string("Op/") + member + "/" + variants[variant];
            configure(benchmark::RegisterBenchmark(name.c_str(), Operation, std::string(member), variant));
        }
    }
}

}  // namespace

}  // namespace rovane::bench

int main(int argc, char** argv) {
    return rovane::bench::RunPerMode(argc, argv, rovane::bench::Register);
}
