/*
 * Runs the built `rovane inspect` on version files, data files, bundles, scenes and prefabs, and
 * checks the JSON it prints. The fixture writes one data file and one version file from the same
 * two packed files, and the tests add what else they need to the same temporary folder. One path
 * describes a file, two paths compare two versions, and `rovane diff` gives such a comparison as
 * text lines. Failures are run directly with RunRovane, because the fixture's helpers expect exit
 * 0.
 */
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "base/files.h"
#include "tests/support/command_runner.h"
#include "tests/support/content_project.h"
#include "tests/support/data_file_fixture.h"
#include "tools/build/bundle_builder.h"

namespace rovane::app {

namespace {

using nlohmann::json;
using rovane::test_support::PackedFile;
using rovane::test_support::RunRovane;
using rovane::test_support::WriteBytes;

class InspectCommandTest : public ::testing::Test {
  protected:
    void SetUp() override {
        ASSERT_TRUE(base::FileExists(rovane::test_support::RovaneBinary()))
            << "build the rovane target first";
        WriteBytes(_folder / "res", rovane::test_support::DataFileImage({a, b}));
        WriteBytes(_folder / "ver", rovane::test_support::VersionFileImage(1000, {a, b}));
    }
    // Returns null JSON when the command fails, since parsing empty or partial output would throw.
    // The failed expectation is already recorded by then, and the caller's checks on the null
    // value fail in turn.
    json Inspect(const std::string& path) {
        auto result = RunRovane({"inspect", path});
        EXPECT_EQ(result.exitCode, 0) << result.err;
        return result.exitCode == 0 ? json::parse(result.out) : json();
    }
    // Takes the older version first; swapping the two would turn added files into removed ones.
    json Inspect2(const std::string& older, const std::string& newer) {
        auto result = RunRovane({"inspect", older, newer});
        EXPECT_EQ(result.exitCode, 0) << result.err;
        return result.exitCode == 0 ? json::parse(result.out) : json();
    }

    base::TemporaryFolder _folder;
    // The lengths differ, 4 and 2 bytes, so that a mixed-up record shows in the sizes and offsets.
    // The second name has a folder in it, which must come through unchanged.
    PackedFile a{"a.bundle", "aaaa"};
    PackedFile b{"sub/b.bundle", "bb"};
};

TEST_F(InspectCommandTest, VersionFile) {
    // The same bytes under another name must give the same result: the kind is found from the
    // content, not from the file being called `ver`.
    for (const auto& path : {_folder / "ver", _folder / "copy-of-ver"}) {
        WriteBytes(_folder / "copy-of-ver", rovane::test_support::VersionFileImage(1000, {a, b}));
        json ver = Inspect(path);
        EXPECT_EQ(ver["kind"], "ver") << path;
        EXPECT_EQ(ver["version"], 1000);
        ASSERT_EQ(ver["records"].size(), 2u);
        EXPECT_EQ(ver["records"][1]["name"], "sub/b.bundle");
        EXPECT_EQ(ver["records"][1]["len"], 2);
        EXPECT_EQ(ver["records"][1]["hash"], rovane::test_support::ReferenceHash("bb"));
    }
}

TEST_F(InspectCommandTest, DataFileWithOffsets) {
    for (const auto& path : {_folder / "res", _folder / "copy-of-res"}) {
        WriteBytes(_folder / "copy-of-res", rovane::test_support::DataFileImage({a, b}));
        json res = Inspect(path);
        EXPECT_EQ(res["kind"], "res") << path;
        ASSERT_EQ(res["records"].size(), 2u);
        int64_t start = res["contentStart"];
        // The contents lie at the end of the image, 4 + 2 = 6 bytes, so they start 6 bytes before
        // its end.
        EXPECT_EQ(start, int64_t(rovane::test_support::DataFileImage({a, b}).size()) - 6);
        EXPECT_EQ(res["records"][0]["offset"], start);
        // Offsets count from the start of the file, and the contents follow each other without a
        // gap: the second starts after the 4 bytes of the first.
        EXPECT_EQ(res["records"][1]["offset"], start + 4);
        EXPECT_EQ(res["records"][1]["name"], "sub/b.bundle");
    }
}

TEST_F(InspectCommandTest, SizesAreLenEverywhere) {
    json res = Inspect(_folder / "res");
    EXPECT_TRUE(res.contains("contentLen"));
    // Searching for "ength" finds both "length" and "Length", in a key at any depth of the output.
    EXPECT_EQ(res.dump().find("ength"), std::string::npos) << res.dump();
    rovane::test_support::WriteContentProject(_folder / "project");
    // A real build supplies the bundle, so its reported length can be compared with the file's
    // size on disk.
    tools::BundleBuilder().Build(_folder / "project", _folder / "out");
    json bundle = Inspect(_folder / "out/assets_hotupdateresources_scene.bundle");
    EXPECT_EQ(bundle["len"], *base::FileLength(_folder / "out/assets_hotupdateresources_scene.bundle"));
    EXPECT_EQ(bundle.dump().find("ength"), std::string::npos) << bundle.dump();
    // The scene inside the bundle as its object tree.
    EXPECT_EQ(bundle["assets"][0]["objects"][0]["children"][0]["name"], "Player") << bundle.dump();
}

TEST_F(InspectCommandTest, ScenesAndPrefabsAsObjectTrees) {
    // The child stands before its parent in the document, so the tree can't be built by expecting
    // parents first. Hero must end up under World, which leaves a single root.
    WriteBytes(
        _folder / "Level.scene",
        R"({"objects":[{"id":2,"name":"Hero","parent":1,"components":[{"type":"Text","fields":{"text":"hi"}}]},)"
        R"({"id":1,"name":"World"}]})");
    json scene = Inspect(_folder / "Level.scene");
    EXPECT_EQ(scene["kind"], "scene");
    ASSERT_EQ(scene["objects"].size(), 1u);
    EXPECT_EQ(scene["objects"][0]["name"], "World");
    EXPECT_EQ(scene["objects"][0]["children"][0]["name"], "Hero");
    EXPECT_EQ(scene["objects"][0]["children"][0]["components"][0]["fields"]["text"], "hi");

    WriteBytes(_folder / "Coin.prefab", R"({"objects":[{"id":1,"name":"Coin"}]})");
    // Nothing in this JSON says that it is a prefab; the kind follows from the file's ending.
    EXPECT_EQ(Inspect(_folder / "Coin.prefab")["kind"], "prefab");

    // Parent 5 has no object, so the file is refused with the missing id named, rather than shown
    // with the object as a root.
    WriteBytes(_folder / "Broken.scene", R"({"objects":[{"id":1,"parent":5}]})");
    auto broken = RunRovane({"inspect", _folder / "Broken.scene"});
    EXPECT_EQ(broken.exitCode, 1);
    EXPECT_NE(broken.err.find("the parent 5 is not in the document"), std::string::npos) << broken.err;
}

TEST_F(InspectCommandTest, TwoVersionsShowWhatChanged) {
    // Same name and length as the first record of the older version, but other content. As record
    // 0 it stays out of the comparison.
    PackedFile changed{"a.bundle", "AAAA"};
    PackedFile added{"c.bundle", "ccc"};
    WriteBytes(_folder / "v2/ver", rovane::test_support::VersionFileImage(1001, {changed, added}));
    json diff = Inspect2(_folder / "ver", _folder / "v2");  // a folder stands for its ver
    EXPECT_EQ(diff["kind"], "diff");
    EXPECT_EQ(diff["oldVersion"], 1000);
    EXPECT_EQ(diff["newVersion"], 1001);
    // Record 0 is the data file; the loose files after it are compared.
    ASSERT_EQ(diff["added"].size(), 1u) << diff.dump();
    EXPECT_EQ(diff["added"][0]["name"], "c.bundle");
    ASSERT_EQ(diff["removed"].size(), 1u) << diff.dump();
    EXPECT_EQ(diff["removed"][0]["name"], "sub/b.bundle");
    EXPECT_EQ(diff["unchanged"], 0);
    ASSERT_EQ(diff["downloads"].size(), 1u);
    // Only c.bundle with its 3 bytes. Counting the changed record 0 as well would give 7.
    EXPECT_EQ(diff["downloadLen"], 3);

    PackedFile same{"sub/b.bundle", "bb"};
    PackedFile gone{"gone.bundle", "g"};
    // Here record 0 is the same on both sides, so the differences come from the loose files: one
    // changed, one gone.
    WriteBytes(_folder / "v3/ver", rovane::test_support::VersionFileImage(7, {a, same, gone}));
    WriteBytes(_folder / "v4/ver",
               rovane::test_support::VersionFileImage(8, {a, PackedFile{"sub/b.bundle", "BB"}}));
    json next = Inspect2(_folder / "v3/ver", _folder / "v4/ver");
    ASSERT_EQ(next["changed"].size(), 1u) << next.dump();
    EXPECT_EQ(next["changed"][0]["name"], "sub/b.bundle");
    // Both contents are 2 bytes long, so only the hash can tell that the file changed.
    EXPECT_EQ(next["changed"][0]["oldHash"], rovane::test_support::ReferenceHash("bb"));
    EXPECT_EQ(next["changed"][0]["newHash"], rovane::test_support::ReferenceHash("BB"));
    ASSERT_EQ(next["removed"].size(), 1u);
    EXPECT_EQ(next["removed"][0]["name"], "gone.bundle");

    auto lines = RunRovane({"diff", _folder / "v3", _folder / "v4"});
    EXPECT_EQ(lines.exitCode, 0) << lines.err;
    EXPECT_NE(lines.out.find("version 7 -> 8\n"), std::string::npos) << lines.out;
    EXPECT_NE(lines.out.find("changed  sub/b.bundle  2 -> 2 bytes\n"), std::string::npos) << lines.out;
    EXPECT_NE(lines.out.find("removed  gone.bundle\n"), std::string::npos) << lines.out;
    // The removed file costs no download; the changed one is counted with its new length.
    EXPECT_NE(lines.out.find("a device on version 7 downloads 1 file, 2 bytes"), std::string::npos)
        << lines.out;
    EXPECT_EQ(RunRovane({"diff", _folder / "v3", _folder / "missing"}).exitCode, 1);
}

TEST_F(InspectCommandTest, DamagedOrUnknownFilesFailWithOneLine) {
    std::string image = rovane::test_support::DataFileImage({a, b});
    // Replaces the fixture's data file with one cut by a single byte: its records still promise 6
    // bytes of content, but 5 are there.
    WriteBytes(_folder / "res", image.substr(0, image.size() - 1));
    WriteBytes(_folder / "notes.txt", "just text");
    for (const auto& path : {_folder / "res", _folder / "notes.txt", _folder / "missing"}) {
        auto result = RunRovane({"inspect", path});
        EXPECT_EQ(result.exitCode, 1) << path;
        EXPECT_EQ(std::count(result.err.begin(), result.err.end(), '\n'), 1) << result.err;
        // Standard output stays empty, so a script reading the JSON never gets half a document.
        EXPECT_EQ(result.out, "");
    }
    EXPECT_EQ(RunRovane({"inspect"}).exitCode, 2);
}

}  // namespace

}  // namespace rovane::app
