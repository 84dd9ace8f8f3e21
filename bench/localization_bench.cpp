// Localised string lookups beside a plain map:
//   LocalizationGetString  Localization::GetString of a table of 1,000 keys in
//                          three languages, cycling through the keys
//   PlainMapLookup         the same keys in one std::unordered_map, the text
//                          copied out as GetString does (the baseline)
#include <benchmark/benchmark.h>

#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "assets/assets.h"
#include "base/files.h"
#include "base/log.h"
#include "engine/core/engine.h"
#include "engine/net/reachability_probe.h"
#include "services/localization/localization.h"
#include "tests/assets/loader_fixture.h"

namespace rovane::bench {

namespace {

constexpr int KEYS = 1000;

std::string Key(int i) {
    return "menu.item." + std::to_string(i);
}

void LocalizationGetString(benchmark::State& state) {
    base::CapturedLog quiet;
    base::TemporaryFolder folder("rovane-bench");
    engine::EngineOptions options;
    options.persistentDataPath = folder.Path();
    options.reachability = std::make_shared<engine::FixedReachabilityProbe>();
    engine::Engine engine(std::move(options));
    std::string csv = "Key,zh-cn,en,fr\n";
    // Row 5 reads `menu.item.5,条目 5,Item 5,"Objet, 5"`. The French cell is quoted because of its
    // comma, which would otherwise split it into two columns.
    for (int i = 0; i < KEYS; ++i)
        csv += Key(i) + ",条目 " + std::to_string(i) + ",Item " + std::to_string(i) + ",\"Objet, " +
               std::to_string(i) + "\"\n";
    // The bundle entry and the manifest must name the same path, and its folder is the one added
    // as a search path below.
    const std::string path = "Assets/HotUpdateResources/TextAsset/Localization.csv";
    base::CreateDirectories(folder / "base");
    assets::test::WriteBundle(folder / "base", "text.bundle", {{path, "TextAsset", csv}});
    assets::test::WriteManifestBundle(folder / "base",
                                      assets::test::MakeManifest({{"text.bundle", {}, {path}}}));
    // The library may call this function several times while it settles the iteration count, so
    // static state left by an earlier call is cleared before the new folders are set.
    assets::Assets::Reset();
    services::Localization::Reset();
    assets::AssetLoader& loader = assets::Assets::Loader();
    loader.basePath = folder / "base/";
    loader.updatePath = folder / "update/";
    auto request = assets::Assets::Initialize();
    // The request moves on as frames run. The limit of 100 frames keeps a load that never finishes
    // from hanging the benchmark; the check of "Item 5" below then reports it.
    for (int frame = 0; frame < 100 && !request->IsDone(); ++frame) engine.RunFrame();
    loader.AddSearchPath("Assets/HotUpdateResources/TextAsset");
    services::Localization::ChangeLanguage("en");
    // Built ahead so that the loop times lookups and not the making of keys.
    std::vector<std::string> keys;
    for (int i = 0; i < KEYS; ++i) keys.push_back(Key(i));
    // "Item 5" is the English cell of row 5, so this checks both the table and the chosen
    // language. It also keeps the first lookup out of the timed loop.
    if (services::Localization::GetString(keys[5]) != "Item 5") state.SkipWithError("the table did not load");
    size_t next = 0;
    for (auto _ : state) {
        std::string text = services::Localization::GetString(keys[next]);
        benchmark::DoNotOptimize(text);
        // Wraps from 999 to 0 without a division in the measured loop; PlainMapLookup steps the
        // same way, so the overhead is equal.
        next = next + 1 == keys.size() ? 0 : next + 1;
    }
    services::Localization::Reset();
}

void PlainMapLookup(benchmark::State& state) {
    std::unordered_map<std::string, std::string> texts;
    std::vector<std::string> keys;
    for (int i = 0; i < KEYS; ++i) {
        keys.push_back(Key(i));
        // Holds just the English texts, the ones the other benchmark returns.
        texts.emplace(Key(i), "Item " + std::to_string(i));
    }
    size_t next = 0;
    for (auto _ : state) {
        auto found = texts.find(keys[next]);
        std::string text = found == texts.end() ? std::string() : found->second;
        benchmark::DoNotOptimize(text);
        next = next + 1 == keys.size() ? 0 : next + 1;
    }
}

BENCHMARK(LocalizationGetString);
BENCHMARK(PlainMapLookup);

}  // namespace

}  // namespace rovane::bench

BENCHMARK_MAIN();
