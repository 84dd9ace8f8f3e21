// What a load keeps of the asset loader's resources: nothing. The encrypted
// assembly's request is let go once its bytes are decrypted (or have failed
// to), so the loader unloads it and its bundle; the next load reads it again.
#include <gtest/gtest.h>

#include "tests/script/hotfix/hotfix_fixture.h"

namespace rovane::script {

namespace {

using script::test::HotfixTest;

constexpr const char* ASSET_PATH = "Assets/HotUpdateResources/Dll/HotUpdateScripts.bytes";

TEST_F(HotfixTest, ALoadLetsGoOfTheAssemblysAssetRequest) {
    PrepareBundleMode();
    assets::AssetLoader& loader = assets::Assets::Loader();
    struct Case {
        const char* key;
        bool loads;
    };
    const Case cases[] = {{script::test::KEY, true}, {"0123456789abcdeX", false}, {script::test::KEY, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.key);
        init->Key = c.key;
        init->Load();
        EXPECT_EQ(RunCount(), c.loads ? 1 : -1);  // -1: the domain has no game
        auto found = loader.loadedAssets().find(ASSET_PATH);
        ASSERT_NE(found, loader.loadedAssets().end());
        EXPECT_EQ(found->second->refCount(), 0);
        loader.Update();
        EXPECT_EQ(loader.loadedAssets().count(ASSET_PATH), 0u);
        EXPECT_TRUE(loader.loadedBundles().empty());
    }
}

}  // namespace

}  // namespace rovane::script
