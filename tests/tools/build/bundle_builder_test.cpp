/*
 * Builds bundles from a small content project in a temporary folder and checks both the result the
 * builder returns and the files it leaves on disk. The fixture writes the project before each
 * test; a test may then add rules, a broken asset or a symbolic link, call Build with a project
 * and an output folder, and open the output again through AssetBundle or AssetLoader. Reading back
 * through the loader ties the manifest that is written to the code that reads it, so a change of
 * names, paths or fields on one side shows up here.
 */
#include "tools/build/bundle_builder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>

#include "assets/asset_loader.h"
#include "base/files.h"
#include "base/log.h"
#include "engine/assets/data_asset.h"
#include "engine/assets/json_asset.h"
#include "engine/assets/text_asset.h"
#include "tests/support/asset_description.h"
#include "tests/support/content_project.h"

namespace rovane::tools {
namespace {

class BundleBuilderTest : public ::testing::Test {
  protected:
    // Members are constructed before this body runs, so the folder exists when the project is
    // written into it. The tests rely on the project lying in "project" and write their output
    // beside it, outside the tree that is packed.
    BundleBuilderTest() { rovane::test_support::WriteContentProject(folder / "project"); }
    base::CapturedLog log;
    base::TemporaryFolder folder;
};

TEST_F(BundleBuilderTest, MakesOneBundlePerFolderAndTheManifestBundle) {
    BundleBuilder builder;
    // The hash is replaced by the file length in decimal, so a bundle of 1234 bytes must be listed
    // with hash "1234". That lets the loop below check the hash without repeating a real hash
    // function, and shows that Build takes its hashes from this hook.
    builder.hashFile = [](const std::string& path) { return std::to_string(*base::FileLength(path)); };
    auto result = builder.Build(folder / "project", folder / "out");
    // Without rules each folder gives one bundle, named after its path in lower case with slashes
    // turned into underscores: Assets/HotUpdateResources/Data becomes
    // assets_hotupdateresources_data.bundle. The comparison also fixes the order, with the
    // manifest bundle last.
    EXPECT_EQ(result.bundles,
              (std::vector<std::string>{
                  "assets_hotupdateresources_data.bundle", "assets_hotupdateresources_dll.bundle",
                  "assets_hotupdateresources_prefab.bundle", "assets_hotupdateresources_scene.bundle",
                  "assets_hotupdateresources_textasset.bundle",
                  "assets_hotupdateresources_textasset_nested.bundle", "manifest.bundle"}));
    for (const auto& name : result.bundles) EXPECT_TRUE(base::FileExists(folder / "out/" + name)) << name;
    // Six, not seven: manifest.bundle is written and returned, but the manifest does not list the
    // bundle it is stored in.
    ASSERT_EQ(result.manifest.bundles.size(), 6u);
    for (const auto& ref : result.manifest.bundles) {
        EXPECT_EQ(ref.len, *base::FileLength(folder / "out/" + ref.name));
        EXPECT_EQ(ref.hash, std::to_string(ref.len));
        // A bundle's id is its index in the manifest's list. Dependencies are stored as such ids,
        // so reordering the list without renumbering would make them point at other bundles.
        EXPECT_EQ(result.manifest.bundles[static_cast<size_t>(ref.id)].name, ref.name);
    }
    EXPECT_EQ(result.manifest.assets.size(),
              rovane::test_support::ContentProjectFiles().size());  // no hidden file

    auto manifestBundle = engine::AssetBundle::LoadFromFile(folder / "out/manifest.bundle");
    ASSERT_TRUE(manifestBundle);
    EXPECT_EQ(manifestBundle->AllAssetNames(), std::vector<std::string>{"Assets/Manifest.asset"});
    // The cast gives null when the asset is of another type, and the assertion after it then ends
    // the test before the pointer is used.
    auto data = std::dynamic_pointer_cast<engine::DataAsset>(
        manifestBundle->LoadAsset("Assets/Manifest.asset", "Manifest"));
    ASSERT_TRUE(data);
    auto stored = assets::Manifest::FromFields(data->fields());
    ASSERT_TRUE(stored);
    // Both manifests are compared in their field form, the form in which the manifest is stored in
    // the bundle.
    EXPECT_EQ(stored->ToFields(), result.manifest.ToFields());
}

TEST_F(BundleBuilderTest, RulesGroupFoldersAndDeclareDependencies) {
    // "Text" and the dependency "text" lack the suffix and differ in case, while "world.bundle"
    // has the suffix already; all of them must end up as lower-case names with a single ".bundle".
    base::WriteFileAtomic(folder / "project/bundles.json", R"({
        "bundles": [{"name": "Text", "folders": ["Assets/HotUpdateResources/TextAsset"]},
                    {"name": "world.bundle", "folders": ["Assets/HotUpdateResources/Scene", "Assets/HotUpdateResources/Prefab"],
                     "deps": ["text"]}],
        "activeVariants": ["hd"]})");
    auto result = BundleBuilder().Build(folder / "project", folder / "out");
    // Bundles made by rules come first, in the order of the rules. The folders that no rule took,
    // Data and Dll, follow under their default names, and the manifest bundle is last.
    EXPECT_EQ(result.bundles, (std::vector<std::string>{
                                  "text.bundle", "world.bundle", "assets_hotupdateresources_data.bundle",
                                  "assets_hotupdateresources_dll.bundle", "manifest.bundle"}));
    // world.bundle stands at index 1 and depends on text.bundle, whose id is 0.
    EXPECT_EQ(result.manifest.bundles[1].deps, std::vector<int32_t>{0});
    EXPECT_EQ(result.manifest.activeVariants, std::vector<std::string>{"hd"});
    auto text = engine::AssetBundle::LoadFromFile(folder / "out/text.bundle");
    ASSERT_TRUE(text);
    EXPECT_EQ(text->AllAssetNames().size(), 2u);  // the nested folder joins its parent's rule
}

TEST_F(BundleBuilderTest, BadProjectsAndRulesAreRefusedWithTheirCause) {
    // One project that must be refused. Where rules or extraFile is empty, the loop writes no such
    // file, so a case changes just the part it is about. The cause is a piece of the expected
    // message, not the whole text.
    struct Case {
        const char* what;
        std::string rules;
        std::string extraFile;
        std::string extraBytes;
        std::string cause;
    };
    const std::vector<Case> cases = {
        {"rules not JSON", "{", "", "", "bundles.json cannot be used"},
        {"rule without name", R"({"bundles":[{"folders":[]}]})", "", "", "bundles.json cannot be used"},
        {"unsafe bundle name",
         R"({"bundles":[{"name":"../evil","folders":["Assets/HotUpdateResources/Dll"]}]})", "", "",
         "is not a plain file name"},
        {"manifest name taken",
         R"({"bundles":[{"name":"manifest","folders":["Assets/HotUpdateResources/Dll"]}]})", "", "",
         "is not a plain file name"},
        {"unknown dependency",
         R"({"bundles":[{"name":"a","folders":["Assets/HotUpdateResources/Dll"],"deps":["ghost"]}]})", "", "",
         "depends on ghost.bundle"},
        {"data asset without class", "", "Assets/Broken.asset", R"({"fields":{}})",
         "Assets/Broken.asset: a data asset"},
    };
    for (const auto& c : cases) {
        // Each case starts from a fresh project, so a broken file left by one case cannot be the
        // reason the next one fails.
        base::TemporaryFolder project;
        rovane::test_support::WriteContentProject(project.Path());
        if (!c.rules.empty()) base::WriteFileAtomic(project / "bundles.json", c.rules);
        if (!c.extraFile.empty()) base::WriteFileAtomic(project / c.extraFile, c.extraBytes);
        // The message matters here, not just the type, hence a try block instead of EXPECT_THROW.
        // An exception of another type is not caught and fails the test.
        try {
            BundleBuilder().Build(project.Path(), folder / "out");
            ADD_FAILURE() << c.what << ": no failure";
        } catch (const std::runtime_error& failure) {
            EXPECT_NE(std::string(failure.what()).find(c.cause), std::string::npos)
                << c.what << ": " << failure.what();
        }
    }
    EXPECT_THROW(BundleBuilder().Build(folder / "nothing", folder / "out"), std::runtime_error);
}

// A link inside the project is packed under its own name with what it
// points to; one that leads out of the project (to any readable file) is
// refused instead of being packed as "Assets/../../..".
TEST_F(BundleBuilderTest, SymbolicLinksArePackedOnlyWhenTheyStayInsideTheProject) {
    namespace fs = std::filesystem;
    // This file lies beside the project folder. The link sits three folders deep in the project,
    // so "../../../../outside.txt" climbs through HotUpdateResources, Assets and project and ends
    // exactly here.
    base::WriteFileAtomic(folder / "outside.txt", "not part of the project");
    base::CreateDirectories(folder / "project/Shared");
    base::WriteFileAtomic(folder / "project/Shared/Notes.txt", "shared notes");
    struct Case {
        const char* what;
        std::string target;  // what the link points to
        bool refused;
    };
    const Case cases[] = {
        {"file in the same folder", "Localization.csv", false},
        {"file elsewhere in the project", folder / "project/Shared/Notes.txt", false},
        {"file outside the project", folder / "outside.txt", true},
        {"relative way out", "../../../../outside.txt", true},
        {"system file", "/etc/passwd", true},
        {"folder outside the project", folder.Path(), true},
    };
    const std::string link = "Assets/HotUpdateResources/TextAsset/Alias.txt";
    for (const auto& c : cases) {
        // Removes the link itself and not what it points to, and does nothing in the first round,
        // when there is no link yet. Without it create_symlink would throw in the second round
        // because the name is taken.
        fs::remove(folder / "project/" + link);
        // The target is stored as written; a relative one is resolved from the folder of the link,
        // not from the working directory of the test.
        fs::create_symlink(c.target, folder / "project/" + link);
        base::TemporaryFolder out;
        if (c.refused) {
            try {
                BundleBuilder().Build(folder / "project", out.Path());
                ADD_FAILURE() << c.what << ": packed";
            } catch (const std::runtime_error& failure) {
                EXPECT_NE(std::string(failure.what())
                              .find("Alias.txt is a symbolic link that leads out of the project"),
                          std::string::npos)
                    << c.what << ": " << failure.what();
            }
            // A refused project must leave nothing behind, not even bundles of folders that were
            // fine. The output folder is new for each case, so whatever is found would come from
            // this build.
            EXPECT_TRUE(fs::is_empty(out.Path())) << c.what;
            continue;
        }
        auto result = BundleBuilder().Build(folder / "project", out.Path());
        std::vector<std::string> paths;
        // The manifest stores a path in two parts: dir is an index into dirs, and name is the file
        // name within that folder.
        for (const auto& asset : result.manifest.assets)
            paths.push_back(result.manifest.dirs[asset.dir] + "/" + asset.name);
        EXPECT_NE(std::find(paths.begin(), paths.end(), link), paths.end()) << c.what;
        for (const auto& path : paths)
            EXPECT_EQ(path.find(".."), std::string::npos) << c.what << ": " << path;
        assets::AssetLoader runtime;
        runtime.basePath = out.Path() + "/";
        auto init = runtime.Initialize();
        runtime.Update();
        ASSERT_EQ(init->error, "");
        // The loader is asked for the link's path but must return the bytes of the target. An
        // absolute target is read as it stands; a relative one is joined to the link's folder, so
        // "Localization.csv" is read from the TextAsset folder.
        EXPECT_EQ(rovane::test_support::DescribeAsset(runtime, link),
                  "text " + *base::ReadFile(fs::path(c.target).is_absolute()
                                                ? c.target
                                                : folder / "project/Assets/HotUpdateResources/TextAsset/" +
                                                      c.target))
            << c.what;
    }
}

TEST_F(BundleBuilderTest, BuiltBundlesAndTheProjectGiveTheSameAssets) {
    BundleBuilder().Build(folder / "project", folder / "out");
    assets::AssetLoader runtime;
    runtime.basePath = folder / "out/";
    auto init = runtime.Initialize();
    runtime.Update();
    ASSERT_EQ(init->error, "");

    assets::AssetLoader development;
    development.runtimeMode = false;
    development.projectRoot = folder / "project";
    development.Initialize();

    // Goes through all files of the content project, so a kind of asset added there is compared
    // here without a change to this test.
    for (const auto& [path, bytes] : rovane::test_support::ContentProjectFiles()) {
        std::string fromBundles = rovane::test_support::DescribeAsset(runtime, path);
        EXPECT_EQ(fromBundles, rovane::test_support::DescribeAsset(development, path)) << path;
        // Two loaders that both fail to find an asset would agree, so equality alone is not
        // enough. With position 0, rfind looks just at the start of the text.
        EXPECT_EQ(fromBundles.rfind("missing", 0), std::string::npos) << fromBundles;
    }
    // One asset is also compared with a fixed text, which would catch a mistake that both loaders
    // share.
    EXPECT_EQ(rovane::test_support::DescribeAsset(runtime, "Assets/HotUpdateResources/Data/Balance.asset"),
              R"(Balance {"class":"Balance","fields":{"speed":3.5}})");
}

}  // namespace
}  // namespace rovane::tools
