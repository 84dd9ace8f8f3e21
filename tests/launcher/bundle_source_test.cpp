/*
 * Checks that the asset loader can take its bundles from inside one data file, at the offsets the
 * version record gives. The fixture builds and publishes a small project, loads the record into
 * the shared Versions state and installs the bundle source; each test then changes the save folder
 * if it needs to, initialises the loader and compares what it loads. The cases cover plain
 * reading, a loose file that takes precedence, and a data file that was cut short.
 */
#include "launcher/bundle_source.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "base/files.h"
#include "base/log.h"
#include "engine/assets/json_asset.h"
#include "engine/assets/text_asset.h"
#include "launcher/versions.h"
#include "tests/support/asset_description.h"
#include "tests/support/content_project.h"
#include "tools/build/bundle_builder.h"
#include "tools/publish/versions_builder.h"

namespace rovane::launcher {
namespace {

// A content project built into bundles, published as "ver" and "res", and a
// save folder that holds only those two files, as after an update.
class VersionsBundleSourceTest : public ::testing::Test {
  protected:
    VersionsBundleSourceTest() {
        // Versions is state shared by the whole process, so a record left by an earlier test is
        // dropped before a new one is loaded.
        Versions::Reset();
        rovane::test_support::WriteContentProject(folder / "project");
        built = tools::BundleBuilder().Build(folder / "project", folder / "published");
        // The manifest bundle first, so that a cut at the end spares it.
        std::vector<std::string> published{built.bundles.back()};
        // The manifest bundle is the last one built; the others follow it here in their built
        // order, so bundles A, B, manifest are published as manifest, A, B.
        published.insert(published.end(), built.bundles.begin(), built.bundles.end() - 1);
        tools::VersionsBuilder::Build(folder / "published", published, 2);
        base::CreateDirectories(folder / "save");
        base::CreateDirectories(folder / "shipped");
        // The bundles themselves stay behind in "published", so a bundle that loads from the save
        // folder can only have come out of "res".
        for (const char* name : {"ver", "res"})
            std::filesystem::copy_file(folder / "published/" + name, folder / "save/" + name);
        EXPECT_TRUE(Versions::LoadDisk(folder / "save/res"));
        runtime.updatePath = folder / "save/";
        runtime.basePath = folder / "shipped/";
        // The source has to be in place before Initialize(), since the manifest bundle too exists
        // only inside the data file.
        InstallVersionsBundleSource(runtime);
    }
    ~VersionsBundleSourceTest() override { Versions::Reset(); }

    // Starts the loader and gives it one update, which must be enough to finish. The error is left
    // to the caller to check.
    std::shared_ptr<assets::AssetRequest> Initialize() {
        auto request = runtime.Initialize();
        runtime.Update();
        EXPECT_TRUE(request->IsDone());
        return request;
    }

    base::CapturedLog log;
    base::TemporaryFolder folder;
    tools::BundleBuilder::Result built;
    assets::AssetLoader runtime;
};

TEST_F(VersionsBundleSourceTest, BundlesInsideTheDataFileGiveTheSameAssetsAsTheProject) {
    ASSERT_EQ(Initialize()->error, "");
    assets::AssetLoader development;
    development.runtimeMode = false;
    development.projectRoot = folder / "project";
    development.Initialize();
    for (const auto& [path, bytes] : rovane::test_support::ContentProjectFiles()) {
        std::string fromRes = rovane::test_support::DescribeAsset(runtime, path);
        // Without this check, an asset missing from both loaders would give two equal descriptions
        // and pass the comparison below.
        EXPECT_EQ(fromRes.rfind("missing", 0), std::string::npos) << fromRes;
        EXPECT_EQ(fromRes, rovane::test_support::DescribeAsset(development, path)) << path;
    }
    // Opened in place: the data file at the record's offset.
    auto bundle = runtime.loadedBundles().at("assets_hotupdateresources_scene.bundle")->assetBundle;
    auto record = Versions::Disk().GetFile("assets_hotupdateresources_scene.bundle");
    ASSERT_TRUE(record);
    EXPECT_EQ(bundle->path(), folder / "save/res");
    // Path and offset together show that the bundle was opened within "res" and not unpacked to a
    // file of its own.
    EXPECT_EQ(static_cast<int64_t>(bundle->offset()), record->offset);
}

TEST_F(VersionsBundleSourceTest, ALooseFileInTheSaveFolderWinsOverTheDataFile) {
    engine::BundleWriter loose;
    loose.Add("Assets/HotUpdateResources/TextAsset/Credits.txt", "TextAsset", "old");
    // Both entries end in Credits.txt, so getting this text also shows that the full path, not the
    // bare file name, chose the entry.
    loose.Add("Assets/HotUpdateResources/TextAsset/Nested/Credits.txt", "TextAsset", "loose credits");
    loose.WriteToFile(folder / "save/assets_hotupdateresources_textasset_nested.bundle");
    ASSERT_EQ(Initialize()->error, "");
    EXPECT_EQ(rovane::test_support::DescribeAsset(runtime,
                                                  "Assets/HotUpdateResources/TextAsset/Nested/Credits.txt"),
              "text loose credits");
    EXPECT_EQ(
        runtime.loadedBundles().at("assets_hotupdateresources_textasset_nested.bundle")->assetBundle->path(),
        folder / "save/assets_hotupdateresources_textasset_nested.bundle");
}

TEST_F(VersionsBundleSourceTest, ARecordPastTheEndOfAShortDataFileFailsOnlyItsBundle) {
    // A data file cut short: the last bundles' regions now end past its end.
    const formats::VFile last = Versions::Disk().files.back();
    // The cut must not hit the manifest, or initialising would fail instead of a single bundle.
    ASSERT_NE(last.name, "manifest.bundle");
    // Ten bytes of the last region remain: with an offset of 500 the file would end at 510, so the
    // region starts inside the file but does not end there.
    std::filesystem::resize_file(folder / "save/res", static_cast<uintmax_t>(last.offset + 10));
    ASSERT_EQ(Initialize()->error, "");
    // Every bundle before the cut still loads; the cut one reports its path.
    for (const auto& ref : built.manifest.assets) {
        // The manifest stores directories and bundles once and refers to them by index; the full
        // path is the directory at ref.dir, a slash and the name.
        std::string path = built.manifest.dirs[static_cast<size_t>(ref.dir)] + "/" + ref.name;
        auto request = runtime.LoadAsset(path, "Object");
        const std::string& bundle = built.manifest.bundles[static_cast<size_t>(ref.bundle)].name;
        if (bundle == last.name) {
            EXPECT_EQ(request->asset, nullptr) << path;
            // The reported path is the one in the shipped folder, which this fixture leaves empty,
            // and not the data file that was cut.
            EXPECT_EQ(request->error, folder / "shipped/" + bundle + " LoadFromFile failed.") << path;
        } else {
            EXPECT_NE(request->asset, nullptr) << path << ": " << request->error;
        }
    }
}

}  // namespace
}  // namespace rovane::launcher
