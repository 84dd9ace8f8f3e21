/*
 * Checks the readable view of bundles: InspectBundle on bundles that were just built, and
 * ObjectTree on scene documents given as JSON text. The first test builds the content project and
 * compares the view with the files on disk and with the manifest Build returned; the second covers
 * orders and faults that the built scene does not contain.
 */
#include "tools/build/bundle_inspection.h"

#include <gtest/gtest.h>

#include "base/files.h"
#include "base/log.h"
#include "tests/support/content_project.h"
#include "tools/build/bundle_builder.h"

namespace rovane::tools {
namespace {

TEST(BundleInspectionTest, ShowsTheIndexAndTheManifest) {
    base::CapturedLog log;
    base::TemporaryFolder folder;
    rovane::test_support::WriteContentProject(folder / "project");
    auto built = BundleBuilder().Build(folder / "project", folder / "out");

    auto scenes = InspectBundle(folder / "out/assets_hotupdateresources_scene.bundle");
    EXPECT_EQ(scenes["kind"], "bundle");
    EXPECT_EQ(scenes["len"], *base::FileLength(folder / "out/assets_hotupdateresources_scene.bundle"));
    ASSERT_EQ(scenes["assets"].size(), 1u);
    EXPECT_EQ(scenes["assets"][0]["name"], "Assets/HotUpdateResources/Scene/Game.scene");
    EXPECT_EQ(scenes["assets"][0]["type"], "SceneAsset");
    EXPECT_GT(scenes["assets"][0]["len"].get<int64_t>(), 0);
    // The scene as its object tree.
    const auto& tree = scenes["assets"][0]["objects"];
    // The camera is the one root and the player hangs below it; the dump shows the whole tree when
    // the count is wrong.
    ASSERT_EQ(tree.size(), 1u) << tree.dump();
    EXPECT_EQ(tree[0]["name"], "Main Camera");
    ASSERT_EQ(tree[0]["children"].size(), 1u);
    EXPECT_EQ(tree[0]["children"][0]["name"], "Player");
    EXPECT_FALSE(scenes.contains("manifest"));

    auto manifest = InspectBundle(folder / "out/manifest.bundle");
    EXPECT_EQ(manifest["manifest"], built.manifest.ToFields());

    EXPECT_TRUE(LooksLikeBundle(folder / "out/manifest.bundle"));
    // The length is given because the literal contains zero bytes; without it the string would end
    // after the first byte. LooksLikeBundle answers false for such a file, while InspectBundle
    // throws.
    base::WriteFileAtomic(folder / "ver", std::string("\x01\x00\x00\x00", 4));
    EXPECT_FALSE(LooksLikeBundle(folder / "ver"));
    EXPECT_THROW(InspectBundle(folder / "ver"), std::runtime_error);
}

TEST(BundleInspectionTest, ObjectTreesKeepDocumentOrderWhereverParentsStand) {
    // A child before its parent, siblings in document order, components with their stored fields.
    auto tree = ObjectTree(nlohmann::json::parse(R"({"objects":[
        {"id":3,"name":"Second","parent":1},
        {"id":1,"name":"Root","components":[{"type":"Text","fields":{"text":"hi"}}]},
        {"id":2,"name":"First","parent":1,"active":false},
        {"id":4,"name":"Other root","components":[{"type":"Canvas","enabled":false}]}]})"));
    // Objects 1 and 4 name no parent and become the roots. Object 3 stands before its parent 1, so
    // parents can be linked only once all objects are known.
    ASSERT_EQ(tree.size(), 2u) << tree.dump();
    EXPECT_EQ(tree[0]["name"], "Root");
    EXPECT_EQ(tree[0]["components"][0]["fields"]["text"], "hi");
    ASSERT_EQ(tree[0]["children"].size(), 2u);
    EXPECT_EQ(tree[0]["children"][0]["name"], "Second");
    EXPECT_EQ(tree[0]["children"][1]["name"], "First");
    EXPECT_EQ(tree[0]["children"][1]["active"], false);
    EXPECT_EQ(tree[1]["name"], "Other root");
    EXPECT_EQ(tree[1]["components"][0]["enabled"], false);
    // The Canvas component has no fields in the input; the tree still gives it an empty object.
    EXPECT_EQ(tree[1]["components"][0]["fields"], nlohmann::json::object());

    // In turn: a parent id that no object has, an id used twice, and a document without an object
    // list.
    for (const char* broken :
         {R"({"objects":[{"id":1,"parent":2}]})", R"({"objects":[{"id":1},{"id":1}]})", R"({"things":[]})"}) {
        EXPECT_THROW(ObjectTree(nlohmann::json::parse(broken)), std::runtime_error) << broken;
    }
}

}  // namespace
}  // namespace rovane::tools
