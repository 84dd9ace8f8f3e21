/*
 * Exercises AssetLoader on small bundles written to a temporary folder: reading the manifest,
 * resolving paths, loading with dependencies, counting references and unloading. Most tests write
 * content, initialize, load and then look at the request, the loader's maps or the captured log.
 * Initialization must come after the content is written, because it reads the manifest that maps
 * asset paths to bundles. Release lowers a request's count, and the unloading itself is seen after
 * a later Update or Clear. Development mode skips the manifest and reads project files directly.
 */
#include "assets/asset_loader.h"

#include <gtest/gtest.h>

#include "assets/bundle_asset_request.h"
#include "base/files.h"
#include "base/log.h"
#include "engine/assets/text_asset.h"
#include "tests/assets/loader_fixture.h"
#include "tests/support/log_search.h"

namespace rovane::assets {
namespace {

using test::BlobSpec;
using test::MakeManifest;
using test::WriteBundle;
using test::WriteManifestBundle;

std::string TextOf(const std::shared_ptr<AssetRequest>& request) {
    auto text = std::dynamic_pointer_cast<engine::TextAsset>(request ? request->asset : nullptr);
    return text ? text->text() : "<none>";
}

class AssetLoaderTest : public ::testing::Test {
  protected:
    // The update folder starts empty, so bundles come from the base folder unless a test puts a
    // copy in the update folder. Both loader paths end in a slash, and the settings log prints
    // them in that form.
    AssetLoaderTest() {
        base::CreateDirectories(folder / "update");
        base::CreateDirectories(folder / "base");
        loader.updatePath = folder / "update/";
        loader.basePath = folder / "base/";
    }

    // Two bundles: "ui.bundle" depends on "common.bundle".
    void WriteStandardContent() {
        assets::test::WriteBundle(
            folder / "base", "common.bundle",
            {{"Assets/HotUpdateResources/TextAsset/Localization.csv", "TextAsset", "key,en\n"}});
        assets::test::WriteBundle(folder / "base", "ui.bundle",
                                  {{"Assets/HotUpdateResources/UI/Title.txt", "TextAsset", "Title"},
                                   {"Assets/HotUpdateResources/UI/Menu.txt", "TextAsset", "Menu"}});
        // Each entry gives a bundle's name, the bundles it depends on and the asset paths it
        // holds.
        assets::test::WriteManifestBundle(
            folder / "base",
            assets::test::MakeManifest(
                {{"common.bundle", {}, {"Assets/HotUpdateResources/TextAsset/Localization.csv"}},
                 {"ui.bundle",
                  {"common.bundle"},
                  {"Assets/HotUpdateResources/UI/Title.txt", "Assets/HotUpdateResources/UI/Menu.txt"}}}));
    }

    // One Update has to be enough to finish the request. The error text is left to the caller,
    // because some tests expect initialization to fail.
    std::shared_ptr<AssetRequest> InitializeAndWait() {
        auto request = loader.Initialize();
        loader.Update();
        EXPECT_TRUE(request->IsDone());
        return request;
    }

    // Members are destroyed in reverse order: the loader goes first, while its folder and the log
    // capture still exist.
    base::CapturedLog log;
    base::TemporaryFolder folder;
    AssetLoader loader;
};

TEST_F(AssetLoaderTest, InitializeLogsItsSettingsAndReadsTheManifest) {
    WriteStandardContent();
    auto request = InitializeAndWait();
    EXPECT_EQ(request->error, "");
    // The text is compared exactly, including the full-width colon after basePath and the plain
    // equals sign after updatePath.
    EXPECT_TRUE(log.Contains(base::LogLevel::Info, "[Assets]Initialize with: runtimeMode=True\nbasePath：" +
                                                       loader.basePath +
                                                       "\nupdatePath=" + loader.updatePath));
    EXPECT_TRUE(log.Contains(base::LogLevel::Info,
                             "[Assets]OnLoadManifest loading: Assets/HotUpdateResources/UI/Title.txt"));
    EXPECT_EQ(loader.assetToBundle().at("Assets/HotUpdateResources/UI/Menu.txt"), "ui.bundle");
    EXPECT_EQ(loader.GetDependencies("ui.bundle"), std::vector<std::string>{"common.bundle"});
    EXPECT_TRUE(loader.GetDependencies("common.bundle").empty());
    // The manifest bundle is not kept open.
    EXPECT_TRUE(loader.loadedBundles().empty());
}

TEST_F(AssetLoaderTest, AssetRefsWithABundleIndexOutOfRangeAreReportedAndNotMapped) {
    Manifest manifest = assets::test::MakeManifest({{"a.bundle", {}, {"Assets/A/ok.txt"}}});
    // The first number is a bundle index and the second a directory index. With one bundle, 0 is
    // the sole valid bundle index, so -1 and 1 test both sides of the range. The third entry has a
    // valid bundle but directory 5, which does not exist.
    manifest.assets.push_back({-1, 0, "minus.txt"});
    manifest.assets.push_back({1, 0, "count.txt"});
    manifest.assets.push_back({0, 5, "nodir.txt"});
    assets::test::WriteManifestBundle(folder / "base", manifest);
    InitializeAndWait();
    EXPECT_TRUE(log.Contains(base::LogLevel::Error, "[Assets]Assets/A/minus.txt bundle -1 not exist."));
    EXPECT_TRUE(log.Contains(base::LogLevel::Error, "[Assets]Assets/A/count.txt bundle 1 not exist."));
    EXPECT_TRUE(rovane::test_support::LogHas(log, base::LogLevel::Error, "nodir.txt"));
    // A bad entry is dropped by itself; the valid one beside it is still mapped.
    EXPECT_EQ(loader.assetToBundle().size(), 1u);
    EXPECT_TRUE(loader.assetToBundle().contains("Assets/A/ok.txt"));
}

TEST_F(AssetLoaderTest, ManifestFailuresEndTheRequestWithAnErrorText) {
    // Each case writes its own manifest bundle, or none, into the given directory. A bundle that
    // cannot be opened gives the path with "LoadFromFile failed.", while one that opens without
    // yielding a usable manifest gives "manifest == null".
    struct Case {
        const char* what;
        std::function<void(const std::string&)> write;
        std::string error;
    };
    const std::string manifestPath = folder / "base/manifest.bundle";
    const std::vector<Case> cases = {
        {"no bundle", [](const std::string&) {}, manifestPath + " LoadFromFile failed."},
        {"no manifest in it",
         [](const std::string& dir) {
             assets::test::WriteBundle(dir, "manifest.bundle", {{"Assets/Other.txt", "TextAsset", "x"}});
         },
         "manifest == null"},
        {"manifest of the wrong shape",
         [](const std::string& dir) {
             assets::test::WriteBundle(
                 dir, "manifest.bundle",
                 {{Manifest::ASSET_PATH, "Manifest", R"({"class":"Manifest","fields":{"assets":"oops"}})"}});
         },
         "manifest == null"},
        {"manifest that is not JSON",
         [](const std::string& dir) {
             assets::test::WriteBundle(dir, "manifest.bundle", {{Manifest::ASSET_PATH, "Manifest", "{"}});
         },
         "manifest == null"},
        {"damaged bundle",
         [](const std::string& dir) { base::WriteFileAtomic(dir + "/manifest.bundle", "RVBN\x01garbage"); },
         manifestPath + " LoadFromFile failed."},
    };
    for (const auto& c : cases) {
        // The same loader and path serve every case, so the previous case's file must go first;
        // the "no bundle" case writes nothing and relies on this.
        base::RemoveAll(manifestPath);
        c.write(folder / "base");
        auto request = InitializeAndWait();
        EXPECT_EQ(request->error, c.error) << c.what;
        EXPECT_TRUE(loader.assetToBundle().empty()) << c.what;
    }
}

// No content is written and Update is not called: in this mode the request is already done when
// Initialize returns.
TEST_F(AssetLoaderTest, DevelopmentModeInitializesWithoutAManifest) {
    loader.runtimeMode = false;
    auto request = loader.Initialize();
    EXPECT_TRUE(request->IsDone());
    EXPECT_EQ(request->error, "");
}

TEST_F(AssetLoaderTest, FindsAnAssetBelowASearchPath) {
    WriteStandardContent();
    InitializeAndWait();
    // Search paths are tried in the order they were added. The Dll folder has no such asset in the
    // manifest, so the lookup moves on to TextAsset, and the request's url becomes the full path
    // found there.
    loader.AddSearchPath("Assets/HotUpdateResources/Dll");
    loader.AddSearchPath("Assets/HotUpdateResources/TextAsset");
    auto request = loader.LoadAsset("Localization.csv", "TextAsset");
    ASSERT_TRUE(request);
    EXPECT_EQ(request->error, "");
    EXPECT_EQ(request->url, "Assets/HotUpdateResources/TextAsset/Localization.csv");
    EXPECT_EQ(TextOf(request), "key,en\n");
    auto lines = log.Lines(base::LogLevel::Info);
    auto at = std::find(lines.begin(), lines.end(), "[Assets]GetExistPath:Localization.csv");
    ASSERT_NE(at, lines.end());
    // Guards the reads of at[1] and at[2] below, which need two more lines after the match.
    ASSERT_GE(lines.end() - at, 3);
    EXPECT_EQ(at[1], "[Assets]search Path: Assets/HotUpdateResources/Dll");
    EXPECT_EQ(at[2], "[Assets]search Path: Assets/HotUpdateResources/TextAsset");
}

// An unknown path still returns a request, already done and carrying an error, unlike an empty
// path, for which the loader returns null.
TEST_F(AssetLoaderTest, AnUnmappedPathIsReportedAndFailsWithFileNotExist) {
    WriteStandardContent();
    InitializeAndWait();
    auto request = loader.LoadAsset("Assets/Nowhere/HotUpdateScripts.bytes", "TextAsset");
    ASSERT_TRUE(request);
    EXPECT_TRUE(request->IsDone());
    EXPECT_EQ(request->asset, nullptr);
    EXPECT_EQ(request->error, "error! file not exist:Assets/Nowhere/HotUpdateScripts.bytes");
    EXPECT_TRUE(log.Contains(base::LogLevel::Error,
                             "[Assets]Resource not packaged: Assets/Nowhere/HotUpdateScripts.bytes"));
}

TEST_F(AssetLoaderTest, AnEmptyPathIsRefused) {
    EXPECT_EQ(loader.LoadAsset("", "TextAsset"), nullptr);
    EXPECT_EQ(loader.LoadAssetAsync("", "TextAsset"), nullptr);
    EXPECT_EQ(loader.LoadSceneAsync("", false), nullptr);
    // One message for each of the three calls above, so the asynchronous and scene loads refuse an
    // empty path too.
    EXPECT_EQ(log.Count("[Assets]invalid path"), 3u);
}

// The choice between the two folders is made for each bundle separately: ui.bundle has a copy in
// the update folder, common.bundle does not.
TEST_F(AssetLoaderTest, ALooseBundleInTheUpdatePathWinsOverTheShippedOne) {
    WriteStandardContent();
    assets::test::WriteBundle(folder / "update", "ui.bundle",
                              {{"Assets/HotUpdateResources/UI/Title.txt", "TextAsset", "New title"}});
    InitializeAndWait();
    EXPECT_EQ(TextOf(loader.LoadAsset("Assets/HotUpdateResources/UI/Title.txt", "TextAsset")), "New title");
    // The dependency has no loose copy and comes from the shipped folder.
    EXPECT_EQ(loader.loadedBundles().at("common.bundle")->assetBundle->path(), folder / "base/common.bundle");
}

TEST_F(AssetLoaderTest, LoadsDependenciesAndCountsReferences) {
    WriteStandardContent();
    InitializeAndWait();
    auto first = loader.LoadAsset("Assets/HotUpdateResources/UI/Title.txt", "TextAsset");
    auto second = loader.LoadAsset("Assets/HotUpdateResources/UI/Title.txt", "TextAsset");
    auto menu = loader.LoadAsset("Assets/HotUpdateResources/UI/Menu.txt", "TextAsset");
    // Loading the same path twice returns the same request with a higher count, so each load needs
    // its own Release.
    EXPECT_EQ(first, second);
    EXPECT_EQ(first->refCount(), 2);
    // A reference to the loader's live map, so the later checks see the state after each Update.
    const auto& bundles = loader.loadedBundles();
    ASSERT_TRUE(bundles.contains("common.bundle"));
    EXPECT_EQ(bundles.at("ui.bundle")->refCount(), 2);      // two asset requests
    EXPECT_EQ(bundles.at("common.bundle")->refCount(), 1);  // one dependent bundle
    // Keeps the asset reachable after its request is gone, so that the test can see when it is
    // really unloaded.
    auto title = first->asset;

    // The count falls from 2 to 1, so this Update must keep the asset.
    first->Release();
    loader.Update();
    EXPECT_EQ(TextOf(second), "Title");
    second->Release();
    loader.Update();
    EXPECT_FALSE(loader.loadedAssets().contains("Assets/HotUpdateResources/UI/Title.txt"));
    // Title's request gave back its reference and Menu's remains. An asset lives until its bundle
    // unloads, not just until its own request ends.
    EXPECT_EQ(bundles.at("ui.bundle")->refCount(), 1);
    EXPECT_FALSE(title->IsUnloaded());  // its bundle is still in use

    // The last reference to ui.bundle goes, and with it the one that ui.bundle held on
    // common.bundle; a single Update must clear both.
    menu->Release();
    loader.Update();
    EXPECT_TRUE(loader.loadedAssets().empty());
    EXPECT_TRUE(loader.loadedBundles().empty());
    EXPECT_TRUE(title->IsUnloaded());
    EXPECT_EQ(menu->loadState, LoadState::Unloaded);
}

// A request built by hand, outside the loader, has not taken a reference on ui.bundle. Unload must
// therefore not give one back, or the count would drop below what the real holder needs.
TEST_F(AssetLoaderTest, BundleAssetRequestUnloadWithoutABundleChangesNoCount) {
    WriteStandardContent();
    InitializeAndWait();
    auto held = loader.LoadAsset("Assets/HotUpdateResources/UI/Title.txt", "TextAsset");
    auto bundle = loader.loadedBundles().at("ui.bundle");
    const int before = bundle->refCount();

    BundleAssetRequest request("Assets/HotUpdateResources/UI/Title.txt", "TextAsset", "ui.bundle");
    // Gives Unload an asset to clear; the bundle pointer stays unset.
    request.asset = held->asset;
    request.Unload();
    EXPECT_EQ(request.asset, nullptr);
    EXPECT_EQ(request.bundle, nullptr);
    EXPECT_EQ(bundle->refCount(), before);
    EXPECT_EQ(request.bundleName, "ui.bundle");
}

TEST_F(AssetLoaderTest, AsyncLoadsFinishInTheUpdateAndCallBackOnce) {
    WriteStandardContent();
    InitializeAndWait();
    auto request = loader.LoadAssetAsync("Assets/HotUpdateResources/UI/Menu.txt", "TextAsset");
    ASSERT_TRUE(request);
    int calls = 0;
    // The callback must run after the asset is set and the request is done, so that it can use the
    // result at once.
    request->completed = [&](AssetRequest& done) {
        ++calls;
        EXPECT_EQ(TextOf(request), "Menu");
        EXPECT_TRUE(done.IsDone());
    };
    EXPECT_FALSE(request->IsDone());
    EXPECT_LT(request->Progress(), 1.0f);
    loader.Update();
    // The second Update shows that a finished request does not call back again.
    loader.Update();
    EXPECT_TRUE(request->IsDone());
    EXPECT_EQ(request->Progress(), 1.0f);
    EXPECT_EQ(calls, 1);
}

// No Update runs between the two calls, so LoadAsset itself has to complete the pending request.
// Both callers then share one object.
TEST_F(AssetLoaderTest, ASynchronousLoadFinishesAPendingAsyncLoadOfTheSamePath) {
    WriteStandardContent();
    InitializeAndWait();
    auto pending = loader.LoadAssetAsync("Assets/HotUpdateResources/UI/Menu.txt", "TextAsset");
    auto now = loader.LoadAsset("Assets/HotUpdateResources/UI/Menu.txt", "TextAsset");
    EXPECT_EQ(pending, now);
    EXPECT_TRUE(now->IsDone());
    EXPECT_EQ(TextOf(now), "Menu");
}

TEST_F(AssetLoaderTest, ADamagedBundleFailsItsAssetsOnly) {
    WriteStandardContent();
    // The manifest is intact, so initialization succeeds and the path is still mapped; the failure
    // appears when the bundle is opened. The request comes back with an error rather than as null.
    base::WriteFileAtomic(folder / "base/ui.bundle", "RVBN");
    InitializeAndWait();
    auto broken = loader.LoadAsset("Assets/HotUpdateResources/UI/Title.txt", "TextAsset");
    EXPECT_EQ(broken->asset, nullptr);
    EXPECT_EQ(broken->error, folder / "base/ui.bundle LoadFromFile failed.");
    // This asset lives in common.bundle, on which the damaged bundle depends, and it must still
    // load.
    auto fine = loader.LoadAsset("Assets/HotUpdateResources/TextAsset/Localization.csv", "TextAsset");
    EXPECT_EQ(fine->error, "");
    EXPECT_EQ(TextOf(fine), "key,en\n");
}

// Loading a needs b, and b needs a again. The loader has to stop there instead of recursing, and
// one Release must empty the map: if the two bundles each held a counted reference to the other,
// neither count could reach zero.
TEST_F(AssetLoaderTest, DependencyCyclesAreCutAndEverythingUnloads) {
    assets::test::WriteBundle(folder / "base", "a.bundle", {{"Assets/A/a.txt", "TextAsset", "a"}});
    assets::test::WriteBundle(folder / "base", "b.bundle", {{"Assets/B/b.txt", "TextAsset", "b"}});
    assets::test::WriteManifestBundle(
        folder / "base", assets::test::MakeManifest({{"a.bundle", {"b.bundle"}, {"Assets/A/a.txt"}},
                                                     {"b.bundle", {"a.bundle"}, {"Assets/B/b.txt"}}}));
    InitializeAndWait();
    auto request = loader.LoadAsset("Assets/A/a.txt", "TextAsset");
    EXPECT_EQ(TextOf(request), "a");
    EXPECT_TRUE(loader.loadedBundles().contains("b.bundle"));
    request->Release();
    loader.Update();
    EXPECT_TRUE(loader.loadedBundles().empty());
}

TEST_F(AssetLoaderTest, AnActiveVariantReplacesABundleOfTheSameBase) {
    assets::test::WriteBundle(folder / "base", "art.sd.bundle",
                              {{"Assets/Art/logo.txt", "TextAsset", "small"}});
    assets::test::WriteBundle(folder / "base", "art.hd.bundle",
                              {{"Assets/Art/logo.txt", "TextAsset", "large"}});
    // The asset is listed under art.sd.bundle alone, so getting "large" proves that the bundle was
    // swapped and not the asset mapping.
    Manifest manifest = assets::test::MakeManifest(
        {{"art.sd.bundle", {}, {"Assets/Art/logo.txt"}}, {"art.hd.bundle", {}, {}}});
    // With no variants the mapped sd bundle is used. With "hd" the loader switches to
    // art.hd.bundle. With "uhd" and "sd" there is no uhd bundle, so the sd one serves.
    for (const auto& variants : std::vector<std::vector<std::string>>{{}, {"hd"}, {"uhd", "sd"}}) {
        manifest.activeVariants = variants;
        assets::test::WriteManifestBundle(folder / "base", manifest);
        InitializeAndWait();
        auto request = loader.LoadAsset("Assets/Art/logo.txt", "TextAsset");
        EXPECT_EQ(TextOf(request), variants == std::vector<std::string>{"hd"} ? "large" : "small");
        EXPECT_EQ(loader.activeVariants(), variants);
        // Requests are shared by path, so without this release and Update the next round could get
        // back the text loaded in this one.
        request->Release();
        loader.Update();
    }
}

TEST_F(AssetLoaderTest, ClearUnloadsWhatIsUnreferencedAndEmptiesTheMaps) {
    WriteStandardContent();
    InitializeAndWait();
    loader.AddSearchPath("Assets/HotUpdateResources/UI");
    auto kept = loader.LoadAsset("Title.txt", "TextAsset");
    auto dropped = loader.LoadAsset("Menu.txt", "TextAsset");
    // No Update follows, so Clear itself has to unload the released asset. The one still
    // referenced must survive and stay readable, even though the path maps are emptied.
    dropped->Release();
    loader.Clear();
    EXPECT_TRUE(loader.searchPaths().empty());
    EXPECT_TRUE(loader.assetToBundle().empty());
    EXPECT_TRUE(loader.GetDependencies("ui.bundle").empty());
    EXPECT_FALSE(loader.loadedAssets().contains("Assets/HotUpdateResources/UI/Menu.txt"));
    EXPECT_TRUE(loader.loadedAssets().contains("Assets/HotUpdateResources/UI/Title.txt"));
    EXPECT_EQ(TextOf(kept), "Title");
}

TEST_F(AssetLoaderTest, DevelopmentModeReadsTheProjectFilesAndStaysInside) {
    loader.runtimeMode = false;
    loader.projectRoot = folder / "project";
    base::CreateDirectories(folder / "project/Assets/HotUpdateResources/TextAsset");
    base::WriteFileAtomic(folder / "project/Assets/HotUpdateResources/TextAsset/Localization.csv",
                          "key,en\n");
    // The file sits one level above the project root, so "../secret.txt" names a file that exists.
    // "Assets/../../secret.txt" leads there too: the first step up returns to the project, the
    // second leaves it. The refusal therefore comes from the path, not from a missing file.
    base::WriteFileAtomic(folder / "secret.txt", "secret");
    loader.Initialize();
    loader.AddSearchPath("Assets/HotUpdateResources/TextAsset");
    auto found = loader.LoadAsset("Localization.csv", "TextAsset");
    EXPECT_EQ(found->error, "");
    EXPECT_EQ(TextOf(found), "key,en\n");
    for (const char* path : {"../secret.txt", "Assets/../../secret.txt", "/etc/passwd"}) {
        auto refused = loader.LoadAsset(path, "TextAsset");
        EXPECT_EQ(refused->asset, nullptr) << path;
        // A refused path gives the same error text as a file that does not exist.
        EXPECT_EQ(refused->error, std::string("error! file not exist:") + path);
    }
    // The type asked for second is ignored, because the path already has a request.
    auto wrongType = loader.LoadAsset("Localization.csv", "SceneAsset");
    EXPECT_EQ(wrongType, found);  // shared by path, as in runtime mode
}

}  // namespace
}  // namespace rovane::assets
