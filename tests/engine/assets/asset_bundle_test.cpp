/*
 * Checks bundles from writing to unloading: BundleWriter lays out a header, an index and the
 * contents, and AssetBundle reads them back from a file or a region of one. ParseIndex applies the
 * checks on header and index to bytes in memory, so damaged bundles go through both ways in.
 * Assets are looked up by name and type, shared between loads, and emptied or kept when the bundle
 * is unloaded. Asynchronous loads finish at once without an engine and in the next frame with one.
 */
#include "engine/assets/asset_bundle.h"

#include <gtest/gtest.h>

#include <fstream>

#include "base/files.h"
#include "base/log.h"
#include "engine/assets/data_asset.h"
#include "engine/assets/scene_asset.h"
#include "engine/assets/text_asset.h"
#include "engine/core/engine.h"
#include "tests/support/log_search.h"

namespace rovane::engine {
namespace {

void WriteBytes(const std::string& path, std::string_view bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

// Four assets that the other tests rely on: a text with a byte order mark, a scene document, a
// data asset stored under its class name, and an empty text. Localization.csv must stay first,
// because the damage cases work out byte positions from its index entry.
std::string SampleBundle() {
    BundleWriter writer;
    writer.Add("Assets/Text/Localization.csv", "TextAsset", "\xEF\xBB\xBFkey,en\nhello,Hello\n");
    writer.Add("Assets/Scenes/Game.scene", "SceneAsset", R"({"objects":[{"id":1,"name":"Root"}]})");
    writer.Add("Assets/Manifest.asset", "Manifest", DataAsset::Serialize("Manifest", {{"dirs", {"Assets"}}}));
    writer.Add("Assets/Empty.bytes", "TextAsset", "");
    return writer.ToBytes();
}

// Overwrites four bytes in place, lowest byte first: 0xFFFFFFF0 is stored as F0 FF FF FF. The
// string must already reach to at + 4, as nothing is appended.
void PutU32At(std::string& bytes, size_t at, uint32_t value) {
    for (int i = 0; i < 4; ++i) bytes[at + i] = static_cast<char>((value >> (8 * i)) & 0xFF);
}

void PutU64At(std::string& bytes, size_t at, uint64_t value) {
    for (int i = 0; i < 8; ++i) bytes[at + i] = static_cast<char>((value >> (8 * i)) & 0xFF);
}

TEST(AssetBundleTest, OpensInPlaceAtAnOffsetInsideALargerFile) {
    base::TemporaryFolder folder;
    std::string bundle = SampleBundle();
    std::string prefix(1000, 'p');
    WriteBytes(folder / "res", prefix + bundle + std::string(77, 's'));

    // No region length is given, so the region runs on into the 77 trailing bytes. The bundle's
    // length still comes out as its own size, without them.
    auto opened = AssetBundle::LoadFromFile(folder / "res", prefix.size());
    ASSERT_TRUE(opened);
    EXPECT_EQ(opened->length(), bundle.size());
    EXPECT_EQ(opened->AllAssetNames(),
              (std::vector<std::string>{"Assets/Text/Localization.csv", "Assets/Scenes/Game.scene",
                                        "Assets/Manifest.asset", "Assets/Empty.bytes"}));
    auto text =
        std::dynamic_pointer_cast<TextAsset>(opened->LoadAsset("Assets/Text/Localization.csv", "TextAsset"));
    ASSERT_TRUE(text);
    EXPECT_EQ(text->bytes(), "\xEF\xBB\xBFkey,en\nhello,Hello\n");
    // bytes() keeps the three-byte mark at the start, text() leaves it out.
    EXPECT_EQ(text->text(), "key,en\nhello,Hello\n");
    // The lookups here use a full path, a file name, a name without its extension and a name in
    // another case. Each has to find its asset.
    auto scene = std::dynamic_pointer_cast<SceneAsset>(opened->LoadAsset("Game.scene", "SceneAsset"));
    ASSERT_TRUE(scene);
    EXPECT_EQ(scene->document()["objects"][0]["name"], "Root");
    auto manifest = std::dynamic_pointer_cast<DataAsset>(opened->LoadAsset("Manifest", "Manifest"));
    ASSERT_TRUE(manifest);
    EXPECT_EQ(manifest->className(), "Manifest");
    EXPECT_EQ(manifest->fields()["dirs"][0], "Assets");
    auto empty = std::dynamic_pointer_cast<TextAsset>(opened->LoadAsset("empty.BYTES"));
    ASSERT_TRUE(empty);
    EXPECT_EQ(empty->bytes(), "");
}

TEST(AssetBundleTest, TypesAreMatchedAsRequested) {
    base::CapturedLog log;
    base::TemporaryFolder folder;
    WriteBytes(folder / "a.bundle", SampleBundle());
    auto bundle = AssetBundle::LoadFromFile(folder / "a.bundle");
    ASSERT_TRUE(bundle);
    struct Case {
        const char* name;
        const char* type;
        bool found;
    };
    // "Object" accepts an asset of another type, and "DataAsset" accepts the one stored as
    // "Manifest". A scene is not given out as a GameObject, and an empty name finds nothing.
    for (const Case& c : std::vector<Case>{{"Localization.csv", "Object", true},
                                           {"Localization.csv", "SceneAsset", false},
                                           {"Manifest.asset", "DataAsset", true},
                                           {"Manifest.asset", "TextAsset", false},
                                           {"Game.scene", "GameObject", false},
                                           {"Missing.txt", "Object", false},
                                           {"", "Object", false}}) {
        EXPECT_EQ(bundle->LoadAsset(c.name, c.type) != nullptr, c.found) << c.name << " as " << c.type;
    }
}

TEST(AssetBundleTest, SharesALoadedAssetAndReleasesItOnFullUnload) {
    base::CapturedLog log;
    base::TemporaryFolder folder;
    WriteBytes(folder / "a.bundle", SampleBundle());
    auto bundle = AssetBundle::LoadFromFile(folder / "a.bundle");
    ASSERT_TRUE(bundle);
    auto first = bundle->LoadAsset("Localization.csv");
    // The short name and the full path lead to the same object, so the second call does not make
    // another copy.
    EXPECT_EQ(bundle->LoadAsset("Assets/Text/Localization.csv"), first);
    auto scene = bundle->LoadAsset("Game.scene");

    // `first` and `scene` are still held here, so the objects outlive the unload. Their contents
    // do not: the text becomes empty and the document null, and holders have to ask IsUnloaded.
    bundle->Unload(true);
    EXPECT_TRUE(bundle->IsUnloaded());
    EXPECT_TRUE(first->IsUnloaded());
    EXPECT_TRUE(std::static_pointer_cast<TextAsset>(first)->bytes().empty());
    EXPECT_TRUE(std::static_pointer_cast<SceneAsset>(scene)->document().is_null());
    EXPECT_EQ(bundle->LoadAsset("Game.scene"), nullptr);
    EXPECT_TRUE(rovane::test_support::LogHas(log, base::LogLevel::Error, "has been unloaded"));
}

TEST(AssetBundleTest, UnloadWithoutObjectsKeepsLoadedAssets) {
    base::TemporaryFolder folder;
    WriteBytes(folder / "a.bundle", SampleBundle());
    auto bundle = AssetBundle::LoadFromFile(folder / "a.bundle");
    ASSERT_TRUE(bundle);
    auto text = std::static_pointer_cast<TextAsset>(bundle->LoadAsset("Localization.csv"));
    // With false, the asset that was already loaded keeps its contents and is not marked as
    // unloaded.
    bundle->Unload(false);
    EXPECT_FALSE(text->IsUnloaded());
    EXPECT_EQ(text->text(), "key,en\nhello,Hello\n");
}

// Every way a bundle can be damaged is refused with an error line, never a
// crash or an allocation of what the damaged header claims.
TEST(AssetBundleTest, DamagedBundlesAreRefused) {
    const std::string good = SampleBundle();
    struct Case {
        const char* what;
        std::function<void(std::string&)> damage;
        const char* reason;
    };
    // The fixed positions follow the header: version at 4, asset count at 8, index size at 12 and
    // total length at 16, with the index starting at 24. A total length of 30 leaves 6 bytes after
    // the header, too few for the index, so the index size is what gets reported.
    const std::vector<Case> cases = {
        {"bad magic", [](std::string& b) { b[0] = 'X'; }, "not a bundle"},
        {"future version", [](std::string& b) { PutU32At(b, 4, 2); }, "format version 2"},
        {"huge count", [](std::string& b) { PutU32At(b, 8, 0xFFFFFFFF); }, "asset count"},
        {"huge index", [](std::string& b) { PutU32At(b, 12, 0xFFFFFFF0); }, "index size"},
        {"total length too large", [](std::string& b) { PutU64At(b, 16, b.size() + 1); }, "truncated"},
        {"total length below index", [](std::string& b) { PutU64At(b, 16, 30); }, "index size"},
        {"count one lower", [](std::string& b) { PutU32At(b, 8, 3); }, "does not match"},
        {"truncated contents", [](std::string& b) { b.resize(b.size() - 1); }, "truncated"},
        {"truncated header", [](std::string& b) { b.resize(10); }, "header is truncated"},
        {"name length past index",
         [](std::string& b) {
             // These two bytes are the length of the first name. FF FF claims 65535 bytes, far
             // more than the index holds.
             b[24] = '\xFF';
             b[25] = '\xFF';
         },
         "truncated"},
        {"asset offset past end",
         [](std::string& b) {
             // An index entry is a two-byte name length, the name, a two-byte type length, the
             // type, then eight bytes each for offset and length. With a 28-byte name and the 9
             // bytes of "TextAsset", the offset field is at 24 + 2 + 28 + 2 + 9 = 65.
             size_t at = 24 + 2 + std::string("Assets/Text/Localization.csv").size() + 2 + 9;
             PutU64At(b, at, 1ull << 62);
         },
         "outside the bundle"},
        {"asset length past end",
         [](std::string& b) {
             size_t at = 24 + 2 + std::string("Assets/Text/Localization.csv").size() + 2 + 9 + 8;
             // The largest 64-bit length would wrap around if it were added to the offset: 200 +
             // (2^64 - 1) gives 199, which looks as if it were inside the bundle. The range check
             // has to hold without relying on that sum.
             PutU64At(b, at, ~0ull);
         },
         "outside the bundle"},
        {"asset offset inside index",
         [](std::string& b) {
             size_t at = 24 + 2 + std::string("Assets/Text/Localization.csv").size() + 2 + 9;
             // Offset 0 is inside the file but points at the header. Contents must lie behind the
             // index, so this is refused like an offset past the end.
             PutU64At(b, at, 0);
         },
         "outside the bundle"},
    };
    base::TemporaryFolder folder;
    for (const auto& c : cases) {
        base::CapturedLog log;
        // Each case damages a fresh copy, so the reasons do not mix.
        std::string bytes = good;
        c.damage(bytes);
        WriteBytes(folder / "bad.bundle", bytes);
        EXPECT_EQ(AssetBundle::LoadFromFile(folder / "bad.bundle"), nullptr) << c.what;
        EXPECT_TRUE(rovane::test_support::LogHas(log, base::LogLevel::Error, c.reason)) << c.what;
        std::string error;
        // The same bytes without a file must fail for the same reason, this time returned through
        // `error` instead of being read from the log.
        EXPECT_FALSE(AssetBundle::ParseIndex(bytes, &error)) << c.what;
        EXPECT_NE(error.find(c.reason), std::string::npos) << c.what << ": " << error;
    }
}

TEST(AssetBundleTest, EveryTruncationIsRefused) {
    base::CapturedLog log;
    const std::string good = SampleBundle();
    ASSERT_TRUE(AssetBundle::ParseIndex(good));
    // Runs through each shorter prefix, from no bytes at all to one byte missing. The early ones
    // cut the header, the later ones the index or the contents.
    for (size_t length = 0; length < good.size(); ++length)
        EXPECT_FALSE(AssetBundle::ParseIndex(std::string_view(good).substr(0, length))) << length;
}

TEST(AssetBundleTest, RegionsOutsideTheFileAreRefused) {
    base::TemporaryFolder folder;
    std::string bundle = SampleBundle();
    WriteBytes(folder / "res", std::string(16, 'p') + bundle);
    struct Case {
        const char* what;
        uint64_t offset;
        uint64_t regionLength;
        bool opens;
    };
    // The bundle starts at 16, and a region length of 0 means up to the end of the file. A region
    // one byte short cuts the bundle, one byte more passes the end of the file, and offset 15
    // starts on a padding `p` instead of the magic.
    for (const Case& c : std::vector<Case>{{"exact region", 16, bundle.size(), true},
                                           {"to the end", 16, 0, true},
                                           {"region shorter than the bundle", 16, bundle.size() - 1, false},
                                           {"region past the end", 16, bundle.size() + 1, false},
                                           {"offset past the end", 16 + bundle.size() + 1, 0, false},
                                           {"offset beyond any file", ~0ull, 0, false},
                                           {"wrong offset", 15, 0, false}}) {
        base::CapturedLog log;
        EXPECT_EQ(AssetBundle::LoadFromFile(folder / "res", c.offset, c.regionLength) != nullptr, c.opens)
            << c.what;
        // An error line has to appear exactly when the bundle is refused; a successful load logs
        // none.
        EXPECT_EQ(log.Lines(base::LogLevel::Error).empty(), c.opens) << c.what;
    }
}

TEST(AssetBundleTest, MissingFileAndDamagedDocumentAreErrors) {
    base::CapturedLog log;
    base::TemporaryFolder folder;
    EXPECT_EQ(AssetBundle::LoadFromFile(folder / "none.bundle"), nullptr);
    EXPECT_TRUE(rovane::test_support::LogHas(log, base::LogLevel::Error, "none.bundle"));

    BundleWriter writer;
    // The JSON is cut short, yet the bundle itself is intact. It opens, the fault surfaces when
    // this asset is loaded, and the asset beside it still loads.
    writer.Add("Broken.scene", "SceneAsset", "{\"objects\": [");
    writer.Add("Fine.txt", "TextAsset", "fine");
    writer.WriteToFile(folder / "b.bundle");
    auto bundle = AssetBundle::LoadFromFile(folder / "b.bundle");
    ASSERT_TRUE(bundle);
    EXPECT_EQ(bundle->LoadAsset("Broken.scene"), nullptr);
    EXPECT_TRUE(rovane::test_support::LogHas(log, base::LogLevel::Error, "Broken.scene"));
    EXPECT_TRUE(bundle->LoadAsset("Fine.txt"));
}

TEST(AssetBundleTest, AsyncLoadReportsItsResultToCallbacks) {
    base::CapturedLog log;
    base::TemporaryFolder folder;
    WriteBytes(folder / "a.bundle", SampleBundle());
    for (bool exists : {true, false}) {
        auto operation = AssetBundle::LoadFromFileAsync(folder / (exists ? "a.bundle" : "none.bundle"));
        int calls = 0;
        // There is no engine here to run frames, so the operation does not wait for one: by the
        // time AddCompleted returns, the callback has run once. A missing file also ends with
        // progress 1, but with an error text and no bundle.
        operation->AddCompleted([&](AsyncOperation& done) {
            ++calls;
            EXPECT_TRUE(done.IsDone());
        });
        EXPECT_TRUE(operation->IsDone());
        EXPECT_EQ(calls, 1);
        EXPECT_EQ(operation->Progress(), 1.0f);
        EXPECT_EQ(operation->assetBundle() != nullptr, exists);
        EXPECT_EQ(operation->error().empty(), exists);
    }
}

TEST(AssetBundleTest, AsyncLoadWithAnEngineFinishesInTheNextFrame) {
    base::TemporaryFolder folder;
    WriteBytes(folder / "a.bundle", SampleBundle());
    EngineOptions options;
    options.clock = std::make_shared<ManualClock>();
    options.persistentDataPath = folder / "data";
    // The engine has to exist before the load is started. With it, the operation stays at progress
    // 0 and the callback waits until RunFrame.
    Engine engine(options);
    auto operation = AssetBundle::LoadFromFileAsync(folder / "a.bundle");
    bool called = false;
    operation->AddCompleted([&](AsyncOperation&) { called = true; });
    EXPECT_FALSE(operation->IsDone());
    EXPECT_EQ(operation->Progress(), 0.0f);
    engine.RunFrame();
    EXPECT_TRUE(operation->IsDone());
    EXPECT_TRUE(called);
    ASSERT_TRUE(operation->assetBundle());
    EXPECT_EQ(operation->assetBundle()->AllAssetNames().size(), 4u);
}

TEST(BundleWriterTest, RefusesBadNames) {
    BundleWriter writer;
    writer.Add("a.txt", "TextAsset", "1");
    EXPECT_THROW(writer.Add("a.txt", "TextAsset", "2"), std::invalid_argument);
    EXPECT_THROW(writer.Add("", "TextAsset", "2"), std::invalid_argument);
    // A name's length is stored in two bytes, so 70000 is over the limit of 65535. In the next
    // case C3 announces a two-byte character, but `(` does not continue it, so the name is not
    // valid UTF-8.
    EXPECT_THROW(writer.Add(std::string(70000, 'n'), "TextAsset", "2"), std::invalid_argument);
    EXPECT_THROW(writer.Add("\xC3(", "TextAsset", "2"), std::invalid_argument);
    // The refused names leave nothing behind in the writer.
    EXPECT_EQ(writer.Count(), 1u);
}

TEST(BundleWriterTest, EmptyBundleHasOnlyAHeader) {
    std::string bytes = BundleWriter().ToBytes();
    EXPECT_EQ(bytes.size(), AssetBundle::HEADER_SIZE);
    auto entries = AssetBundle::ParseIndex(bytes);
    ASSERT_TRUE(entries);
    EXPECT_TRUE(entries->empty());
}

// Contents added as files are streamed into the bundle file: the same bytes
// as a bundle built in memory, and a file that changed its length since it
// was added is refused without leaving a bundle behind.
TEST(BundleWriterTest, FilesAddedByPathAreStreamedIntoTheBundle) {
    base::TemporaryFolder folder;
    const std::string large(300000, 'L');
    WriteBytes(folder / "large.bin", large);
    WriteBytes(folder / "empty.bin", "");
    BundleWriter fromFiles;
    BundleWriter inMemory;
    fromFiles.Add("Assets/a.txt", "TextAsset", "a");
    inMemory.Add("Assets/a.txt", "TextAsset", "a");
    fromFiles.AddFile("Assets/large.bin", "TextAsset", folder / "large.bin");
    inMemory.Add("Assets/large.bin", "TextAsset", large);
    fromFiles.AddFile("Assets/empty.bin", "TextAsset", folder / "empty.bin");
    inMemory.Add("Assets/empty.bin", "TextAsset", "");
    // Each index entry takes 20 bytes besides its name and type: two lengths of 2 bytes, an offset
    // and a length of 8. The names have 12, 16 and 16 bytes, each type 9, and the contents are 1,
    // 300000 and 0 bytes long.
    EXPECT_EQ(fromFiles.WriteToFile(folder / "b.bundle"),
              AssetBundle::HEADER_SIZE + 3 * 20 + 12 + 16 + 16 + 3 * 9 + 1 + 300000);
    EXPECT_EQ(base::ReadFile(folder / "b.bundle"), inMemory.ToBytes());
    // Has to come before large.bin is rewritten below, as the writer takes these contents from the
    // files.
    EXPECT_EQ(fromFiles.ToBytes(), inMemory.ToBytes());
    auto bundle = AssetBundle::LoadFromFile(folder / "b.bundle");
    ASSERT_TRUE(bundle);
    EXPECT_EQ(bundle->ReadAssetBytes("Assets/large.bin"), large);

    // A missing file and a folder are refused when they are added, not only when the bundle is
    // written.
    EXPECT_THROW(fromFiles.AddFile("Assets/none.bin", "TextAsset", folder / "none.bin"), std::runtime_error);
    EXPECT_THROW(fromFiles.AddFile("Assets/folder", "TextAsset", folder.Path()), std::runtime_error);
    // The file shrinks from 300000 to 11 bytes after its length was noted, so writing must fail.
    // Neither the target nor the ".writing" file beside it may remain.
    WriteBytes(folder / "large.bin", "shorter now");
    EXPECT_THROW(fromFiles.WriteToFile(folder / "c.bundle"), std::runtime_error);
    EXPECT_FALSE(base::FileExists(folder / "c.bundle"));
    EXPECT_FALSE(base::FileExists(folder / "c.bundle.writing"));
}

}  // namespace
}  // namespace rovane::engine
