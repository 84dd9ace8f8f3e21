// Publishing with patches: four versions of a server folder, the patches that
// devices on the earlier ones get, what is dropped (a patch not worth it,
// versions beyond K) and the side file and signed statement that list them.
#include "tools/publish/delta_publication.h"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "base/binary_reader.h"
#include "base/files.h"
#include "formats/delta_index.h"
#include "formats/sha256.h"
#include "formats/signed_statement.h"
#include "formats/trusted_key.h"
#include "launcher/patch_applier.h"
#include "launcher/versions.h"
#include "tests/support/test_bytes.h"
#include "tools/publish/publication_signer.h"
#include "tools/publish/signing_key.h"
#include "tools/publish/versions_builder.h"

namespace rovane::tools {

namespace {

using formats::DeltaIndex;
using launcher::PatchApplier;
using launcher::Versions;
using rovane::test_support::HashText;
using rovane::test_support::PatternBytes;
using tools::DeltaPublication;
using tools::VersionsBuilder;

// The files of version `n`: a bundle edited a little in each version, a
// picture replaced by new noise in version 3, a text that never changes.
std::map<std::string, std::string> Content(int n) {
    // The same arguments are used for each version, so versions differ just by the edits below.
    std::string bundle = PatternBytes(400000, 1);
    // The edits add up: version 4 holds those of 2, 3 and 4, at offsets 100000, 150000 and 200000.
    // Each replaces 16 bytes by a text of 17, so the bundle grows by one byte per version and
    // everything behind an edit moves. Patches therefore have to cope with shifted content, not
    // just with bytes changed in place.
    for (int v = 2; v <= n; ++v)
        bundle.replace(size_t(v) * 50000, 16, "edit of version " + std::to_string(v));
    return {{"assets/level.bundle", bundle},
            {"picture.png", PatternBytes(100000, n >= 3 ? 30 : 20)},
            {"readme.txt", "the same in every version"}};
}

// Publishes successive versions into one server folder, as a real server folder is updated. What
// an earlier Publish left there is the input of the next, so the versions must be published in
// rising order.
class DeltaPublicationTest : public testing::Test {
  protected:
    // What `rovane publish DIR --version N --deltas K` does.
    void Publish(int n, int deltas) {
        // New content overwrites the old in place. The old bytes needed for patches must therefore
        // come from what an earlier publication kept, not from the content files.
        for (const auto& [name, bytes] : Content(n)) {
            base::CreateDirectories(base::FolderPart(server / name));
            base::WriteFileAtomic(server / name, bytes);
        }
        DeltaPublication::Options options{deltas, {}};
        VersionsBuilder::Build(server.Path(), {"assets/level.bundle", "picture.png", "readme.txt"}, n);
        // The order matters: the version record is built from the new content, patches and their
        // index are made next, and Commit comes last. With no deltas the index is skipped but
        // Commit still runs, and the side file and kept content of earlier versions are gone
        // afterwards.
        if (deltas > 0)
            DeltaPublication::WriteIndex(server.Path(),
                                         DeltaPublication::Make(server.Path(), server.Path(), options));
        DeltaPublication::Commit(server.Path(), options);
    }
    // Reads the index from disk as a device would get it. The result is dereferenced unchecked, so
    // call it only after a publication that wrote an index.
    DeltaIndex Index() { return *DeltaIndex::ReadFile(server / DeltaIndex::FILE_NAME); }

    base::TemporaryFolder server{"delta-publication"};
};

TEST_F(DeltaPublicationTest, DevicesOnEachOfTheLastKVersionsGetAPatchThatGivesTheNewBytes) {
    // With K = 3, version 4 keeps exactly versions 1, 2 and 3 as starting points, so none has been
    // dropped yet.
    for (int n = 1; n <= 4; ++n) Publish(n, 3);
    const DeltaIndex index = Index();
    EXPECT_EQ(index.version, 4);
    const std::string newBundle = Content(4).at("assets/level.bundle");
    // A record is looked up by path, length and hash of the new content, so an index that belongs
    // to other content gives no match.
    const DeltaIndex::Record* record =
        index.Find("assets/level.bundle", int64_t(newBundle.size()), HashText(newBundle));
    ASSERT_NE(record, nullptr);
    ASSERT_EQ(record->patches.size(), 3u);
    for (int from = 1; from <= 3; ++from) {
        SCOPED_TRACE(from);
        const std::string oldBundle = Content(from).at("assets/level.bundle");
        // The patch is chosen by the length and hash of the file a device holds, not by a version
        // number.
        const DeltaIndex::Patch* patch =
            DeltaIndex::FindPatch(*record, int64_t(oldBundle.size()), HashText(oldBundle));
        ASSERT_NE(patch, nullptr);
        const std::string patchPath = server / patch->path;
        auto bytes = base::ReadFile(patchPath);
        ASSERT_TRUE(bytes);
        // The length and both hashes listed with a patch describe the patch file itself; those of
        // the finished file stand in the record.
        EXPECT_EQ(int64_t(bytes->size()), patch->len);
        EXPECT_EQ(HashText(*bytes), patch->crc);
        EXPECT_EQ(formats::Sha256::Of(*bytes), patch->sha256);
        // Less than one percent of the whole file: for a bundle of 400003 bytes the patch may have
        // at most 4000.
        EXPECT_LT(patch->len * 100, record->len);
        base::WriteFileAtomic(server / "device-base", oldBundle);
        // Runs the launcher's own applier, so the test covers both ends. The expected SHA-256 is
        // computed from the new bytes here instead of being taken from the publication.
        auto error = PatchApplier::Apply({server / "device-base", 0, int64_t(oldBundle.size())}, patchPath,
                                         server / "device-new",
                                         {record->len, record->crc, formats::Sha256::Of(newBundle)}, {});
        ASSERT_FALSE(error) << *error;
        EXPECT_EQ(base::ReadFile(server / "device-new"), newBundle);
    }
    // New noise does not patch to less than half: it is downloaded whole.
    const std::string picture = Content(4).at("picture.png");
    EXPECT_EQ(index.Find("picture.png", int64_t(picture.size()), HashText(picture)), nullptr);
    // "ver" and "res" are what a publication without patches has.
    base::TemporaryFolder plain{"delta-plain"};
    for (const auto& [name, bytes] : Content(4)) {
        base::CreateDirectories(base::FolderPart(plain / name));
        base::WriteFileAtomic(plain / name, bytes);
    }
    // File list, its order and the version number equal those of the last Publish, so "ver" and
    // "res" can be compared byte for byte.
    VersionsBuilder::Build(plain.Path(), {"assets/level.bundle", "picture.png", "readme.txt"}, 4);
    EXPECT_EQ(base::ReadFile(server / "ver"), base::ReadFile(plain / "ver"));
    EXPECT_EQ(base::ReadFile(server / "res"), base::ReadFile(plain / "res"));
}

TEST_F(DeltaPublicationTest, PlansCountThePatchesForEachKeptVersionAndOlderOnesAreDropped) {
    for (int n = 1; n <= 4; ++n) Publish(n, 2);
    const auto plans = DeltaPublication::Plans(server.Path());
    // The two kept versions are listed newest first, and the current version 4 has no plan of its
    // own.
    ASSERT_EQ(plans.size(), 2u);
    EXPECT_EQ(plans[0].version, 3);
    EXPECT_EQ(plans[1].version, 2);
    // From 3: only the bundle changed, as a patch.
    EXPECT_EQ(plans[0].files, 1u);
    EXPECT_EQ(plans[0].patches, 1u);
    const int64_t bundleLen = int64_t(Content(4).at("assets/level.bundle").size());
    // What a device would download without patches: just the files that changed since its version,
    // not the whole folder.
    EXPECT_EQ(plans[0].withoutPatches, bundleLen);
    EXPECT_LT(plans[0].withPatches * 100, plans[0].withoutPatches);
    // From 2: the bundle as a patch and the new picture whole.
    EXPECT_EQ(plans[1].files, 2u);
    EXPECT_EQ(plans[1].patches, 1u);
    EXPECT_EQ(plans[1].withoutPatches, bundleLen + 100000);
    // The picture alone takes 100000 bytes, so the upper bound leaves less than 10000 for the
    // bundle's patch.
    EXPECT_GT(plans[1].withPatches, 100000);
    EXPECT_LT(plans[1].withPatches, 110000);
    // Version 1 is beyond K = 2: no history, no base only it needed, no patch from it.
    EXPECT_FALSE(base::FileExists(server / "ver.d/history/1.ver"));
    // Kept bases are named by length and hash, so content shared by several versions has one name.
    // The bundle differs in each version, so the one of version 1 is needed by no later version
    // and must be gone; the picture of version 1 is still that of version 2.
    const std::string v1Bundle = Content(1).at("assets/level.bundle");
    EXPECT_FALSE(base::FileExists(
        server / ("ver.d/bases/" + std::to_string(v1Bundle.size()) + "-" + HashText(v1Bundle))));
    for (const auto& record : Index().records)
        EXPECT_EQ(DeltaIndex::FindPatch(record, int64_t(v1Bundle.size()), HashText(v1Bundle)), nullptr);
}

TEST_F(DeltaPublicationTest, NoDeltasRemovesTheSideFileAndTheKeptContent) {
    Publish(1, 3);
    Publish(2, 3);
    // Makes sure there is something to remove; otherwise the checks after the last Publish would
    // hold for the wrong reason.
    ASSERT_TRUE(base::FileExists(server / DeltaIndex::FILE_NAME));
    Publish(3, 0);
    EXPECT_FALSE(base::FileExists(server / DeltaIndex::FILE_NAME));
    EXPECT_FALSE(base::DirectoryExists(server / DeltaPublication::FOLDER));
    // A folder without kept versions gives an empty list, not an exception.
    EXPECT_TRUE(DeltaPublication::Plans(server.Path()).empty());
}

TEST_F(DeltaPublicationTest, TheSignedStatementCoversTheSideFileAndEveryPatch) {
    for (int n = 1; n <= 3; ++n) Publish(n, 3);
    const auto key = tools::SigningKey::Generate();
    auto statement = tools::PublicationSigner::Sign(server.Path(), key, 4102444800);
    const DeltaIndex index = Index();
    size_t patches = 0;
    for (const auto& record : index.records) patches += record.patches.size();
    // One entry for the side file and one for each patch.
    ASSERT_EQ(statement.deltas.size(), 1 + patches);
    auto text = base::ReadFile(server / "ver.sig");
    // Opened with the public half of the key alone, which is what a device has.
    const auto opened = formats::SignedStatement::Open(*text, formats::TrustedKey::FromPem(key.PublicPem()));
    ASSERT_EQ(opened.deltas.size(), statement.deltas.size());
    EXPECT_EQ(opened.FindDelta(DeltaIndex::FILE_NAME)->sha256,
              formats::Sha256::Of(*base::ReadFile(server / DeltaIndex::FILE_NAME)));
    for (const auto& record : index.records)
        for (const auto& patch : record.patches)
            EXPECT_EQ(opened.FindDelta(patch.path)->sha256, patch.sha256);
    // Has no result to compare: a version record that the statement does not cover would make it
    // throw and fail the test.
    opened.CheckCovers(*base::ReadFile(server / "ver"));
    // A patch changed after it was listed is not signed.
    const std::string changed = server / index.records.front().patches.front().path;
    std::string bytes = *base::ReadFile(changed);
    // Flips one bit in the middle, so the length stays right and only the hash can reveal the
    // change.
    bytes[bytes.size() / 2] ^= 1;
    base::WriteFileAtomic(changed, bytes);
    EXPECT_THROW(tools::PublicationSigner::Sign(server.Path(), key, 4102444800), std::runtime_error);
}

TEST(DeltaIndexTest, ReadsWhatItWritesAndRefusesDamagedLines) {
    DeltaIndex index;
    index.version = 7;
    // Both paths contain a space. In the text form the path is the last part of its line, so it
    // can be read to the end of the line without quoting.
    index.records.push_back({"a b/c.bundle", 1000, "0badf00d", {}});
    index.records.back().patches.push_back({900, "12345678", DeltaIndex::FORM_DECRYPTED, 40, "abcdef01",
                                            std::string(64, 'a'), "ver.d/patches/x y.patch"});
    const DeltaIndex back = DeltaIndex::Parse(index.Text());
    EXPECT_EQ(back.Text(), index.Text());
    // The hash is found in either case of its letters, but a length that is off by one is no
    // match.
    ASSERT_NE(back.Find("a b/c.bundle", 1000, "0BADF00D"), nullptr);
    EXPECT_EQ(back.Find("a b/c.bundle", 1001, "0badf00d"), nullptr);
    const auto* patch = DeltaIndex::FindPatch(back.records[0], 900, "12345678");
    ASSERT_NE(patch, nullptr);
    EXPECT_EQ(patch->path, "ver.d/patches/x y.patch");
    EXPECT_EQ(patch->form, DeltaIndex::FORM_DECRYPTED);

    // A valid start, so that a text built on it is refused because of the line that follows and
    // not because of its header.
    const std::string head = std::string(DeltaIndex::HEADER) + "\nversion 7\n";
    const std::string sha(64, 'a');
    // In turn: another header, a patch before any record, a hash of seven digits, a negative
    // length, a record path that leads upwards, an unknown form, a patch path that leads upwards,
    // a SHA-256 that is too short, and an unknown keyword.
    for (const std::string& text : {
             std::string("Rovane deltas 2\nversion 7\n"),
             head + "patch 1 12345678 bytes 1 12345678 " + sha + " p\n",
             head + "record 10 1234567 a\n",
             head + "record -1 12345678 a\n",
             head + "record 10 12345678 ../a\n",
             head + "record 10 12345678 a\npatch 1 12345678 zip 1 12345678 " + sha + " p\n",
             head + "record 10 12345678 a\npatch 1 12345678 bytes 1 12345678 " + sha + " ../p\n",
             head + "record 10 12345678 a\npatch 1 12345678 bytes 1 12345678 abc p\n",
             head + "what 1\n",
         }) {
        SCOPED_TRACE(text);
        EXPECT_THROW(DeltaIndex::Parse(text), base::InvalidDataError);
    }
}

}  // namespace

}  // namespace rovane::tools
