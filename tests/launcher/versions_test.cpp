/*
 * Checks how the static Versions store reads version files into a base or an update list, tells
 * whether a file must be fetched, rebuilds the data file and opens bundles. The lists and the
 * loaded disk persist between calls, so a test first sets up what it needs through LoadVersions
 * and LoadDisk, then runs the query or rebuild that depends on them. Expected bytes come from
 * DataFileImage and VersionFileImage, or from a VersionsBuilder publish of the same files, so
 * layouts are compared byte for byte.
 */
#include "launcher/versions.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "base/files.h"
#include "base/log.h"
#include "engine/assets/asset_bundle.h"
#include "formats/version_file.h"
#include "tests/support/data_file_fixture.h"
#include "tools/publish/versions_builder.h"

namespace rovane::launcher {

namespace {

using formats::VFile;
using launcher::VerifyBy;
using launcher::Versions;
using rovane::test_support::DataFileImage;
using rovane::test_support::PackedFile;
using rovane::test_support::RandomContent;
using rovane::test_support::ReadBytes;
using rovane::test_support::RecordOf;
using rovane::test_support::ReferenceHash;
using rovane::test_support::VersionFileImage;
using rovane::test_support::WriteBytes;
using tools::VersionsBuilder;

class VersionsTest : public ::testing::Test {
  protected:
    // Versions keeps its lists and disk in static state, so it is reset on both sides of a test;
    // otherwise records would carry over into the next one.
    VersionsTest() { Versions::Reset(); }
    ~VersionsTest() override { Versions::Reset(); }
    std::string Path(const std::string& name) const { return _folder / name; }

    base::TemporaryFolder _folder;
    base::CapturedLog _log;
    PackedFile a{"a.bundle", RandomContent(200000, 1)};
    PackedFile b{"b.bundle", "bbbb"};
    PackedFile c{"sub/c.bundle", RandomContent(1000, 3)};
};

// A version file opens with its number as four little-endian bytes: E8 03 00 00 is 0x03E8, or
// 1000. With fewer than four bytes the result is -1.
TEST_F(VersionsTest, LoadVersionCases) {
    struct Case {
        const char* what;
        std::optional<std::string> bytes;  // absent: no file
        int32_t version;
        // A missing or empty file just means no version and stays silent; one cut off after one or
        // three bytes is damage and logs exactly one exception.
        bool logsException;
    } cases[] = {
        {"missing file", std::nullopt, -1, false},
        {"empty file", std::string(), -1, false},
        {"one byte", std::string("\xE8", 1), -1, true},
        {"three bytes", std::string("\xE8\x03\x00", 3), -1, true},
        {"E8 03 00 00", std::string("\xE8\x03\x00\x00", 4), 1000, false},
        {"a whole version file", VersionFileImage(42, {a}), 42, false},
    };
    for (const auto& test : cases) {
        std::filesystem::remove(Path("ver"));
        if (test.bytes) WriteBytes(Path("ver"), *test.bytes);
        // Without this, the exception logged for the one-byte case would be counted again for the
        // three-byte case.
        _log.Clear();
        EXPECT_EQ(Versions::LoadVersion(Path("ver")), test.version) << test.what;
        EXPECT_EQ(_log.Lines(base::LogLevel::Exception).size(), test.logsException ? 1u : 0u) << test.what;
        if (!test.logsException) {
            EXPECT_TRUE(_log.AllLines().empty()) << test.what;
        }
    }
}

// The flag picks the list: false fills BaseData, true fills UpdateData, and the other is left
// alone. The returned vector keeps each record in file order, duplicates included, while the map
// holds one per name, so four records here give three entries.
TEST_F(VersionsTest, LoadVersionsFillsTheChosenListAndMakesFolders) {
    PackedFile deep{"x/y/z.bundle", "zz"};
    // Seven bytes against the four of b, so the length alone tells which of the two records the
    // map kept.
    PackedFile later{"b.bundle", "later b"};
    WriteBytes(Path("ver.tmp"), VersionFileImage(7, {a, b, deep, later}));
    auto files = Versions::LoadVersions(Path("ver.tmp"), false);
    ASSERT_EQ(files.size(), 4u);
    EXPECT_EQ(files[2].name, "x/y/z.bundle");
    EXPECT_EQ(files[3].len, 7);
    EXPECT_EQ(files[0].offset, -1);
    EXPECT_TRUE(_log.Contains(base::LogLevel::Info, "LoadVersions:7"));
    EXPECT_TRUE(base::DirectoryExists(Path("x/y")));
    EXPECT_EQ(Versions::BaseData().size(), 3u);
    EXPECT_EQ(Versions::BaseData().at("b.bundle").len, 7);  // the later record wins
    EXPECT_TRUE(Versions::UpdateData().empty());

    WriteBytes(Path("ver"), VersionFileImage(8, {c}));
    Versions::LoadVersions(Path("ver"), true);
    EXPECT_EQ(Versions::UpdateData().size(), 1u);
    EXPECT_EQ(Versions::BaseData().size(), 3u);
    // Every load replaces the chosen list.
    WriteBytes(Path("ver"), VersionFileImage(9, {}));
    EXPECT_TRUE(Versions::LoadVersions(Path("ver"), true).empty());
    EXPECT_TRUE(Versions::UpdateData().empty());
}

// LoadVersion turns a damaged file into -1, but LoadVersions must throw, so that a partly read
// list is not taken for a complete one.
TEST_F(VersionsTest, LoadVersionsErrorsReachTheCaller) {
    base::TemporaryFolder outside;
    // Cutting three bytes off the end damages the record of b and leaves that of a whole, which is
    // why one record may remain after a failure.
    std::string good = VersionFileImage(3, {a, b});
    struct Case {
        const char* what;
        std::optional<std::string> bytes;
    } cases[] = {
        {"missing file", std::nullopt},
        {"truncated record", good.substr(0, good.size() - 3)},
        {"count larger than the file", std::string("\x03\0\0\0\xFF\xFF\0\0", 8) + good.substr(8)},
        {"string length that does not fit", std::string("\x03\0\0\0\x01\0\0\0\xFF\xFF\xFF\x7F", 12)},
        {"escaping name",
         VersionFileImage(3, {PackedFile{"../" + base::FinalComponent(outside.Path()) + "/d/x", "1"}})},
        {"absolute name", VersionFileImage(3, {PackedFile{outside / "d/x", "1"}})},
    };
    // Loaded before each case so that the list has something to lose: its absence afterwards shows
    // that the list was cleared although the load failed.
    PackedFile previous{"previous.bundle", "p"};
    for (const auto& test : cases) {
        WriteBytes(Path("ver"), VersionFileImage(1, {previous}));
        Versions::LoadVersions(Path("ver"), true);
        // The missing-file case needs this, or it would load the list just written and not throw.
        std::filesystem::remove(Path("ver"));
        if (test.bytes) WriteBytes(Path("ver"), *test.bytes);
        EXPECT_ANY_THROW(Versions::LoadVersions(Path("ver"), true)) << test.what;
        // The list was cleared first; at most the records before the damage are in it.
        EXPECT_FALSE(Versions::UpdateData().contains("previous.bundle")) << test.what;
        // With the count raised to 65535 both records of the good file are still readable, so b
        // would turn up here if records were stored until the data ran out.
        EXPECT_FALSE(Versions::UpdateData().contains("b.bundle")) << test.what;
        EXPECT_LE(Versions::UpdateData().size(), 1u) << test.what;
    }
    // LoadVersions makes folders for the names it reads, so an absolute name let through would
    // leave a folder d here.
    EXPECT_TRUE(std::filesystem::is_empty(outside.Path()));
}

// Each source that can answer holds its own file: shipped is in the base list, packed and nested
// are in the data file, loose lies in the folder. No name is in two places, so a wrong answer
// points to one source.
TEST_F(VersionsTest, IsNewCases) {
    PackedFile packed{"packed.bundle", "packed content"};
    PackedFile nested{"sub/nested.bundle", "nested content"};
    PackedFile shipped{"shipped.bundle", "shipped"};
    PackedFile loose{"loose.bundle", "loose content"};
    // The case for res asks with length 1 and hash "nothing", which match neither value of this
    // record: being listed is enough for the data file.
    WriteBytes(Path("ver.tmp"), VersionFileImage(1, {PackedFile{"res", "whatever"}, shipped}));
    Versions::LoadVersions(Path("ver.tmp"), false);
    WriteBytes(Path("res"), DataFileImage({packed, nested}));
    ASSERT_TRUE(Versions::LoadDisk(Path("res")));
    WriteBytes(Path(loose.name), loose.content);
    // Thirteen characters, as many as "loose content", so only the hash differs. VerifyBy::Size
    // accepts the loose file by its length; VerifyBy::Hash must report it as new.
    std::string sameLength(loose.content.size(), '#');

    auto hashOf = [](const PackedFile& f) { return ReferenceHash(f.content); };
    auto upper = [](std::string text) {
        for (auto& ch : text) ch = char(std::toupper(static_cast<unsigned char>(ch)));
        return text;
    };
    struct Case {
        const char* what;
        std::string path;
        int64_t len;
        std::string hash;
        VerifyBy verifyBy;
        bool isNew;
    } cases[] = {
        {"res listed in the base list, any length", Path("res"), 1, "nothing", VerifyBy::Hash, false},
        {"base list match, no loose file", Path(shipped.name), 7, upper(hashOf(shipped)), VerifyBy::Hash,
         false},
        {"base list length differs", Path(shipped.name), 8, hashOf(shipped), VerifyBy::Hash, true},
        {"disk match without loose file", Path(packed.name), 14, hashOf(packed), VerifyBy::Hash, false},
        {"disk match ignoring case", Path(packed.name), 14, upper(hashOf(packed)), VerifyBy::Hash, false},
        {"disk record with a folder part", Path(nested.name), 14, hashOf(nested), VerifyBy::Hash, false},
        {"disk hash differs", Path(packed.name), 14, "00000000", VerifyBy::Hash, true},
        {"no file at all", Path("none.bundle"), 1, "00000000", VerifyBy::Hash, true},
        {"loose file of another length", Path(loose.name), 99, hashOf(loose), VerifyBy::Hash, true},
        {"loose file matching", Path(loose.name), 13, hashOf(loose), VerifyBy::Hash, false},
        {"right length, other content, Size", Path(loose.name), 13, ReferenceHash(sameLength), VerifyBy::Size,
         false},
        {"right length, other content, Hash", Path(loose.name), 13, ReferenceHash(sameLength), VerifyBy::Hash,
         true},
    };
    for (const auto& test : cases) {
        Versions::verifyBy = test.verifyBy;
        EXPECT_EQ(Versions::IsNew(test.path, test.len, test.hash), test.isNew) << test.what;
    }
}

TEST_F(VersionsTest, BuildVersionsWritesBothFiles) {
    for (const auto& file : {a, b, c}) WriteBytes(Path(file.name), file.content);
    WriteBytes(Path("ver"), "stale");
    VersionsBuilder::Build(_folder.Path(), {"b.bundle", "a.bundle", "sub/c.bundle"}, 12);
    std::string res = ReadBytes(Path("res"));
    EXPECT_EQ(res, DataFileImage({b, a, c}));
    // The version file's first record describes the data file itself, so its length and hash are
    // known only once res is complete.
    PackedFile resRecord{"res", res};
    EXPECT_EQ(ReadBytes(Path("ver")), VersionFileImage(12, {resRecord, b, a, c}));
    // A publish leaves its loose files in place, unlike an update, which deletes the downloads it
    // has packed.
    for (const auto& file : {a, b, c}) EXPECT_TRUE(base::FileExists(Path(file.name)));
    EXPECT_EQ(Versions::LoadVersion(Path("ver")), 12);

    EXPECT_THROW(VersionsBuilder::Build(_folder.Path(), {"a.bundle", "missing.bundle"}, 13),
                 std::system_error);
    EXPECT_THROW(VersionsBuilder::Build(_folder.Path(), {"../x"}, 13), base::InvalidDataError);
}

// After a download, the rebuilt data file equals a fresh publish of the same
// files in the same order: downloads first, then the kept files.
TEST_F(VersionsTest, UpdateDiskMatchesAFreshBuild) {
    PackedFile d{"d.bundle", RandomContent(150000, 4)};
    PackedFile newB{"b.bundle", "new b content"};
    WriteBytes(Path("res"), DataFileImage({a, b, c}));
    ASSERT_TRUE(Versions::LoadDisk(Path("res")));
    // The server lists b (changed), c and d; a is dropped.
    WriteBytes(Path("ver"), VersionFileImage(2, {PackedFile{"res", "x"}, newB, c, d}));
    Versions::LoadVersions(Path("ver"), true);
    WriteBytes(Path(d.name), d.content);
    WriteBytes(Path(newB.name), newB.content);
    // Of the old records a, b and c only c is kept: the update list no longer names a, and b was
    // downloaded anew. Downloads are packed in the order passed here, d before b, although the
    // version file lists b first.
    Versions::UpdateDisk(Path("res"), {RecordOf(d), RecordOf(newB)});

    base::TemporaryFolder publish;
    for (const auto& file : {d, newB, c}) WriteBytes(publish / file.name, file.content);
    VersionsBuilder::Build(publish.Path(), {"d.bundle", "b.bundle", "sub/c.bundle"}, 2);
    EXPECT_EQ(ReadBytes(Path("res")), ReadBytes(publish / "res"));

    ASSERT_TRUE(Versions::LoadDisk(Path("res")));
    EXPECT_EQ(Versions::Disk().files.size(), 3u);
    EXPECT_FALSE(base::FileExists(Path(d.name)));
}

// The old record a is not in the update list, so it is dropped, and what remains is the four-byte
// record count of zero.
TEST_F(VersionsTest, UpdateDiskWithNothingDownloadedOrKeptIsAnEmptyDataFile) {
    WriteBytes(Path("res"), DataFileImage({a}));
    ASSERT_TRUE(Versions::LoadDisk(Path("res")));
    WriteBytes(Path("ver"), VersionFileImage(2, {PackedFile{"res", "x"}}));
    Versions::LoadVersions(Path("ver"), true);
    Versions::UpdateDisk(Path("res"), std::vector<VFile>{});
    EXPECT_EQ(ReadBytes(Path("res")), std::string(4, '\0'));
}

// A packed bundle is read in place: its path is the data file and its offset that of its record,
// with nothing unpacked.
TEST_F(VersionsTest, BundlesOpenFromLooseFilesOrInsideTheDataFile) {
    engine::BundleWriter first;
    first.Add("Assets/one.txt", std::string(engine::AssetTypes::TEXT_ASSET), "one");
    engine::BundleWriter second;
    second.Add("Assets/two.txt", std::string(engine::AssetTypes::TEXT_ASSET), "two");
    PackedFile one{"one.bundle", first.ToBytes()};
    PackedFile two{"sub/two.bundle", second.ToBytes()};
    WriteBytes(Path("res"), DataFileImage({one, two}));
    ASSERT_TRUE(Versions::LoadDisk(Path("res")));

    auto packed = Versions::LoadBundleFromFile(Path("sub/two.bundle"));
    ASSERT_TRUE(packed);
    EXPECT_EQ(packed->path(), Path("res"));
    EXPECT_EQ(packed->offset(), uint64_t(Versions::Disk().files[1].offset));
    EXPECT_EQ(packed->ReadAssetBytes("Assets/two.txt"), "two");

    auto pending = Versions::LoadBundleFromFileAsync(Path("one.bundle"));
    ASSERT_TRUE(pending);
    pending->Complete();
    ASSERT_TRUE(pending->assetBundle());
    EXPECT_EQ(pending->assetBundle()->ReadAssetBytes("Assets/one.txt"), "one");

    // A loose file wins over the packed copy.
    WriteBytes(Path("one.bundle"), two.content);
    // The loose file has the name of one but the content of two, so finding two.txt proves which
    // copy was opened.
    auto loose = Versions::LoadBundleFromFile(Path("one.bundle"));
    ASSERT_TRUE(loose);
    EXPECT_EQ(loose->path(), Path("one.bundle"));
    EXPECT_TRUE(loose->Contains("Assets/two.txt"));

    EXPECT_FALSE(Versions::LoadBundleFromFile(Path("absent.bundle")));
}

}  // namespace

}  // namespace rovane::launcher
