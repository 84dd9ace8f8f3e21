/*
 * Builds a content project into bundles and checks what inspection reports: index entries for a
 * scene bundle, and the decoded manifest for the manifest bundle. A file that is no bundle must be
 * refused.
 */
#include "assets/bundle_inspection.h"

#include <gtest/gtest.h>

#include "assets/bundle_builder.h"
#include "base/files.h"
#include "base/log.h"
#include "tests/support/content_project.h"

namespace assets {
namespace {

TEST(BundleInspectionTest, ShowsTheIndexAndTheManifest) {
    base::CapturedLog log;
    base::TemporaryFolder folder;
    testsupport::WriteContentProject(folder / "project");
    auto built = BundleBuilder().Build(folder / "project", folder / "out");

    auto scenes = InspectBundle(folder / "out/assets_hotupdateresources_scene.bundle");
    EXPECT_EQ(scenes["kind"], "bundle");
    EXPECT_EQ(scenes["length"], *base::FileLength(folder / "out/assets_hotupdateresources_scene.bundle"));
    // Fatal, because the next lines index element 0.
    ASSERT_EQ(scenes["assets"].size(), 1u);
    EXPECT_EQ(scenes["assets"][0]["name"], "Assets/HotUpdateResources/Scene/Game.scene");
    EXPECT_EQ(scenes["assets"][0]["type"], "SceneAsset");
    // The manifest key appears only for a bundle that holds a manifest, so its absence is checked
    // too.
    EXPECT_FALSE(scenes.contains("manifest"));

    auto manifest = InspectBundle(folder / "out/manifest.bundle");
    EXPECT_EQ(manifest["manifest"], built.manifest.ToFields());

    EXPECT_TRUE(LooksLikeBundle(folder / "out/manifest.bundle"));
    // The explicit length keeps the three zero bytes, which would otherwise end the string after
    // one.
    base::WriteFileAtomic(folder / "ver", std::string("\x01\x00\x00\x00", 4));
    EXPECT_FALSE(LooksLikeBundle(folder / "ver"));
    EXPECT_THROW(InspectBundle(folder / "ver"), std::runtime_error);
}

}  // namespace
}  // namespace assets
