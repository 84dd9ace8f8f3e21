// A localisation test set-up: an engine on a manual clock with a temporary
// persistent data folder (its preferences store), a fresh process-wide asset
// loader over bundles written into a temporary folder, the device culture
// taken from LANG only, and a fresh Localization. Table() publishes one
// "Localization.csv" (or an asset of another type under that name) and starts
// the loader, whose scene object makes it active for lookups.
#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <string>

#include "assets/assets.h"
#include "base/files.h"
#include "base/log.h"
#include "engine/core/clock.h"
#include "engine/core/engine.h"
#include "engine/net/reachability_probe.h"
#include "services/localization/localization.h"
#include "tests/assets/loader_fixture.h"

namespace rovane::services::test {

inline constexpr const char* TABLE_PATH = "Assets/HotUpdateResources/TextAsset/Localization.csv";

class LocalizationTest : public ::testing::Test {
  protected:
    LocalizationTest() {
        for (const char* name : {"LC_ALL", "LC_MESSAGES"}) ::unsetenv(name);
        ::setenv("LANG", "en_US.UTF-8", 1);
        services::Localization::Reset();
        assets::Assets::Reset();
        base::CreateDirectories(folder / "base");
        base::CreateDirectories(folder / "update");
        base::CreateDirectories(folder / "data");
        engine::EngineOptions options;
        options.clock = clock;
        options.persistentDataPath = folder.Path() + "/data";
        options.reachability = std::make_shared<engine::FixedReachabilityProbe>();
        options.poolThreads = 1;
        engine = std::make_unique<engine::Engine>(std::move(options));
    }

    ~LocalizationTest() override {
        services::Localization::Reset();
        engine.reset();
        assets::Assets::Reset();
    }

    // Publishes `csv` as the table (as an asset of `type`) and starts the loader.
    void Table(const std::string& csv, const std::string& type = "TextAsset") {
        Publish({{TABLE_PATH, type, csv}});
    }

    // Starts the loader over bundles that hold `blobs` (none: no table at all).
    void Publish(const std::vector<assets::test::BlobSpec>& blobs) {
        std::vector<std::string> paths;
        for (const auto& blob : blobs) paths.push_back(blob.path);
        assets::test::WriteBundle(folder / "base", "text.bundle", blobs);
        assets::test::WriteManifestBundle(folder / "base",
                                          assets::test::MakeManifest({{"text.bundle", {}, paths}}));
        assets::AssetLoader& loader = assets::Assets::Loader();
        loader.runtimeMode = true;
        loader.basePath = folder / "base/";
        loader.updatePath = folder / "update/";
        auto request = assets::Assets::Initialize();
        for (int frame = 0; frame < 100 && !request->IsDone(); ++frame) engine->RunFrame();
        ASSERT_TRUE(request->IsDone());
        ASSERT_TRUE(request->error.empty()) << request->error;
        loader.AddSearchPath("Assets/HotUpdateResources/TextAsset");
    }

    std::string StoredLanguage() {
        return engine->preferences().GetString(std::string(services::Localization::LANGUAGE_KEY), "<none>");
    }
    void StoreLanguage(const std::string& code) {
        engine->preferences().SetString(std::string(services::Localization::LANGUAGE_KEY), code);
    }

    // Advances the clock by `seconds`, then runs one frame.
    void Frame(double seconds) {
        clock->Advance(seconds);
        engine->RunFrame();
    }

    // The loader's lines are kept here (and out of the test output).
    base::CapturedLog log;
    base::TemporaryFolder folder{"rovane-localization-test"};
    std::shared_ptr<engine::ManualClock> clock = std::make_shared<engine::ManualClock>(100.0);
    std::unique_ptr<engine::Engine> engine;
};

}  // namespace rovane::services::test
