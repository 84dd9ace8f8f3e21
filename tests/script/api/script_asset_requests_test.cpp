// Text assets loaded by scripts: the loader's request is let go once the text
// is in the script's hands, found or not, so the loader can unload it and its
// bundle.
#include <gtest/gtest.h>

#include "assets/assets.h"
#include "base/files.h"
#include "base/log.h"
#include "engine/core/engine.h"
#include "script/runtime/script_exception.h"
#include "script/runtime/script_method.h"
#include "tests/assets/loader_fixture.h"
#include "tests/support/script_runtime_fixture.h"

namespace rovane::script {

namespace {

TEST(ScriptAssetRequestsTest, LoadTextLetsGoOfItsRequest) {
    base::CapturedLog log;  // the loader's own lines stay out of the output
    engine::Engine engine;
    auto domain = rovane::test_support::FixtureDomain("Assets");
    script::InitializeCallBindings(*domain, script::EngineCallBindings());
    base::TemporaryFolder folder;
    base::CreateDirectories(folder / "base");
    assets::test::WriteBundle(folder / "base", "text.bundle",
                              {{"Assets/Text/hello.txt", "TextAsset", "hello there"}});
    assets::test::WriteManifestBundle(
        folder / "base", assets::test::MakeManifest({{"text.bundle", {}, {"Assets/Text/hello.txt"}}}));
    assets::Assets::Reset();
    assets::AssetLoader& loader = assets::Assets::Loader();
    auto manifest = assets::test::InitializeFrom(engine, loader, folder / "base/", folder / "update/");
    ASSERT_TRUE(manifest->error.empty()) << manifest->error;
    auto text = *script::ScriptMethod::Find(*domain->FindType("Fixtures.SceneCalls"), "Text", 1);

    struct Case {
        const char* path;
        bool found;
    };
    const Case cases[] = {{"Assets/Text/hello.txt", true},
                          {"Assets/Text/missing.txt", false},
                          {"Assets/Text/hello.txt", true},
                          {"", false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        if (c.found) {
            EXPECT_EQ(std::get<std::string>(text.Invoke({}, {std::string(c.path)})), "hello there");
        } else {
            EXPECT_THROW(text.Invoke({}, {std::string(c.path)}), script::ScriptException);
        }
        for (const auto& [path, request] : loader.loadedAssets()) EXPECT_EQ(request->refCount(), 0) << path;
        loader.Update();
        EXPECT_TRUE(loader.loadedAssets().empty());
        EXPECT_TRUE(loader.loadedBundles().empty());
    }
}

}  // namespace

}  // namespace rovane::script
