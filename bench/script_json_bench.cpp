// JSON of 10,000 records to text and back, once per execution mode:
//   ScriptRecordsToJson/FromJson      script objects (List<BenchRecord>) through
//                                     the script API, i.e. the mapper's script
//                                     type provider
//   ProtectedRecordsToJson/FromJson   the same records with protected fields
//                                     (RString, RInt, RBool, RDouble)
//   NativeRecordsToJson/FromJson      the same records as C++ structs through
//                                     the mapper's native records (the baseline)
// Repetitions interleaved; min and median.
#include <benchmark/benchmark.h>

#include <memory>
#include <string>
#include <vector>

#include "base/files.h"
#include "base/log.h"
#include "bench/bench_support.h"
#include "bench/script_modes.h"
#include "script/json/json_record.h"
#include "script/runtime/domain.h"
#include "script/runtime/script_method.h"

namespace rovane::bench {

namespace {

// Each script case first calls MakeRecords, whose records stay on the script side, then times
// calls by method name that write or read them. The native cases build equal-sized data in C++ and
// use one shared mapper registered on first use. Input is prepared before the timed loops, and
// Label gives each case the same item count and mode label.
constexpr int RECORDS = 10000;

// The JSON names come from the strings in NativeMapper, so a new member also needs a Field line
// there to reach the text.
struct NativeRecord {
    std::string name;
    int32_t hp = 0;
    int32_t level = 0;
    bool boss = false;
    double weight = 0;
    std::vector<int32_t> drops;
};

// The first call starts the runtime and loads the fixtures; later calls return the same domain.
// Each benchmark gets here before its loop, which keeps that work out of the timings.
script::Domain& SetUpDomain() {
    return bench::SetUpScriptDomain();
}

// The method is picked by name and argument count, and both must match one in the fixtures because
// the lookups are dereferenced directly. The lookup is repeated on each call, so the timed loops
// include it once per 10,000 records.
script::Value Call(const char* method, script::ValueList arguments = {}) {
    script::Domain& domain = SetUpDomain();
    auto found = script::ScriptMethod::Find(*domain.FindType("Fixtures.Bench"), method,
                                            static_cast<int>(arguments.size()));
    return found->Invoke({}, arguments);
}

void Label(benchmark::State& state) {
    // Items are records, not iterations: 3 iterations count as 30,000 items.
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations()) * RECORDS);
    state.SetLabel(std::string(script::ModeName(bench::Mode())));
}

void ScriptToJson(benchmark::State& state, const char* method) {
    Call("MakeRecords", {int32_t{RECORDS}});
    for (auto _ : state) {
        script::Value json = Call(method);
        benchmark::DoNotOptimize(json);
    }
    Label(state);
}

// The writer must produce text for the same record type that the reader parses. It runs once
// before the loop, so only reading is timed.
void ScriptFromJson(benchmark::State& state, const char* writer, const char* reader) {
    Call("MakeRecords", {int32_t{RECORDS}});
    const std::string json = std::get<std::string>(Call(writer));
    for (auto _ : state) {
        script::Value count = Call(reader, {json});
        // The reader returns how many records it parsed; any other count marks the case as failed
        // instead of reporting a time for incomplete work.
        if (std::get<int32_t>(count) != RECORDS) state.SkipWithError("records were lost");
    }
    Label(state);
}

void ScriptRecordsToJson(benchmark::State& state) {
    ScriptToJson(state, "RecordsToJson");
}
void ScriptRecordsFromJson(benchmark::State& state) {
    ScriptFromJson(state, "RecordsToJson", "RecordsFromJson");
}
void ProtectedRecordsToJson(benchmark::State& state) {
    ScriptToJson(state, "ProtectedRecordsToJson");
}
void ProtectedRecordsFromJson(benchmark::State& state) {
    ScriptFromJson(state, "ProtectedRecordsToJson", "ProtectedRecordsFromJson");
}

script::JsonMapper& NativeMapper() {
    static script::JsonMapper mapper;
    // The static initialiser registers the record once, however often the function is called. It
    // has to follow the mapper's declaration, because the lambda fills that object.
    static bool registered = [] {
        script::JsonRecord<NativeRecord>("BenchRecord")
            .Field("name", &NativeRecord::name)
            .Field("hp", &NativeRecord::hp)
            .Field("level", &NativeRecord::level)
            .Field("boss", &NativeRecord::boss)
            .Field("weight", &NativeRecord::weight)
            .Field("drops", &NativeRecord::drops)
            .Register(mapper);
        return true;
    }();
    (void)registered;
    return mapper;
}

std::vector<NativeRecord> NativeRecords() {
    std::vector<NativeRecord> records;
    for (int i = 0; i < RECORDS; ++i) {
        // Record 97, for example, is "enemy 97" with hp 291, level 47, boss true, weight 48.5 and
        // drops 97, 98, 99.
        records.push_back(
            {"enemy " + std::to_string(i), i * 3, i % 50, i % 97 == 0, i * 0.5, {i, i + 1, i + 2}});
    }
    return records;
}

void NativeRecordsToJson(benchmark::State& state) {
    SetUpDomain();  // the same process state as the script cases
    const std::vector<NativeRecord> records = NativeRecords();
    for (auto _ : state) {
        std::string json = NativeMapper().ToJson(records);
        benchmark::DoNotOptimize(json);
    }
    Label(state);
}

void NativeRecordsFromJson(benchmark::State& state) {
    SetUpDomain();
    const std::string json = NativeMapper().ToJson(NativeRecords());
    for (auto _ : state) {
        auto records = NativeMapper().ToObject<std::vector<NativeRecord>>(json);
        if (records.size() != RECORDS) state.SkipWithError("records were lost");
    }
    Label(state);
}

// The semicolon after each use ends the registration chain. Only the statistics of the seven
// repetitions are printed, not the single runs.
#define JSON_BENCHMARK(name)                   \
    BENCHMARK(name)                            \
        ->Unit(benchmark::kMillisecond)        \
        ->Repetitions(7)                       \
        ->ComputeStatistics("min", bench::Min) \
        ->ReportAggregatesOnly(true)
JSON_BENCHMARK(ScriptRecordsToJson);
JSON_BENCHMARK(NativeRecordsToJson);
JSON_BENCHMARK(ScriptRecordsFromJson);
JSON_BENCHMARK(NativeRecordsFromJson);
JSON_BENCHMARK(ProtectedRecordsToJson);
JSON_BENCHMARK(ProtectedRecordsFromJson);

}  // namespace

}  // namespace rovane::bench

// Without a mode in the environment this process only restarts itself once per mode and waits; the
// restarted processes run the benchmarks.
int main(int argc, char** argv) {
    rovane::base::CapturedLog quiet;  // the set-up's lines stay off the terminal
    return rovane::bench::RunPerMode(argc, argv);
}
