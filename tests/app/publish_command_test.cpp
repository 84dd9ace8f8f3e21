/*
 * Runs `rovane publish` on temporary folders and judges it from outside, by exit code, printed
 * text and the files left on disk. The expected "res" and "ver" are built in memory from a list of
 * PackedFile in publication order; "ver" also lists "res", so the tests read the new "res" first
 * and feed it into the expected "ver". Tests of a publish that fails over an earlier one keep the
 * bytes of "ver" and "res" and compare them afterwards. The signing tests share a fixture with a
 * fresh key pair and open "ver.sig" with its public half.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <set>

#include "base/files.h"
#include "formats/sha256.h"
#include "formats/signed_statement.h"
#include "formats/trusted_key.h"
#include "tests/support/command_runner.h"
#include "tests/support/data_file_fixture.h"
#include "tools/publish/signing_key.h"

namespace rovane::app {

namespace {

using rovane::test_support::PackedFile;
using rovane::test_support::ReadBytes;
using rovane::test_support::RunRovane;
using rovane::test_support::WriteBytes;

// The files are created as zeta, Alpha, dir/sub/n, dir/B and expected as Alpha, dir/B, dir/sub/n,
// zeta, so the order on disk cannot pass for the sorted one. Names keep their sub-folder, with
// forward slashes, relative to the published folder.
TEST(PublishCommandTest, PublishesEveryFileSortedWithRelativeNames) {
    ASSERT_TRUE(base::FileExists(rovane::test_support::RovaneBinary())) << "build the rovane target first";
    base::TemporaryFolder folder;
    PackedFile zeta{"zeta.bundle", "z"};
    PackedFile alpha{"Alpha.bundle", rovane::test_support::RandomContent(100000, 2)};
    PackedFile nested{"dir/sub/n.bundle", "nested"};
    PackedFile upper{"dir/B.bundle", "b"};
    for (const auto& file : {zeta, alpha, nested, upper}) WriteBytes(folder / file.name, file.content);
    // An earlier publish's files are not published again.
    WriteBytes(folder / "ver", "old ver");
    WriteBytes(folder / "res", "old res");

    auto result = RunRovane({"publish", folder.Path(), "--version", "5"});
    ASSERT_EQ(result.exitCode, 0) << result.err;
    std::string res = ReadBytes(folder / "res");
    // The image holds the four bundles and nothing else, so an entry for the old "ver" or "res"
    // would make the bytes differ.
    EXPECT_EQ(res, rovane::test_support::DataFileImage({alpha, upper, nested, zeta}));
    // "ver" lists "res" first and then the files in the same order as "res" does. The entry is
    // built from the "res" just read, so one that described the old content would not match.
    EXPECT_EQ(ReadBytes(folder / "ver"), rovane::test_support::VersionFileImage(
                                             5, {PackedFile{"res", res}, alpha, upper, nested, zeta}));
}

// Staged, the publication goes into its own folder and the folder it came
// from stays as it is; the upload order lists content first, "ver" last.
TEST(PublishCommandTest, AStagedPublicationLeavesTheFolderAndListsTheUploadOrder) {
    ASSERT_TRUE(base::FileExists(rovane::test_support::RovaneBinary())) << "build the rovane target first";
    base::TemporaryFolder folder;
    PackedFile zeta{"zeta.bundle", "z"};
    PackedFile nested{"dir/n.bundle", "nested"};
    for (const auto& file : {zeta, nested}) WriteBytes(folder / ("src/" + file.name), file.content);
    // A "ver" in the source folder plays the live publication: the staged run may neither
    // overwrite it nor list it as content.
    WriteBytes(folder / "src/ver", "live ver");

    // Without patches (--deltas 0) the stage holds the publication only.
    auto result = RunRovane({"publish", folder / "src", "--version", "2", "--stage", folder / "stage",
                             "--upload-order", folder / "order.txt", "--deltas", "0"});
    ASSERT_EQ(result.exitCode, 0) << result.err;
    EXPECT_EQ(ReadBytes(folder / "src/ver"), "live ver");
    // The source never had a "res", so finding one here would mean that the command wrote into the
    // folder it should only read.
    EXPECT_FALSE(base::FileExists(folder / "src/res"));
    const std::string res = ReadBytes(folder / "stage/res");
    EXPECT_EQ(res, rovane::test_support::DataFileImage({nested, zeta}));
    EXPECT_EQ(ReadBytes(folder / "stage/ver"),
              rovane::test_support::VersionFileImage(2, {PackedFile{"res", res}, nested, zeta}));
    // The stage gets copies of the content files too, not just "res" and "ver", so it can be
    // uploaded by itself.
    EXPECT_EQ(ReadBytes(folder / "stage/dir/n.bundle"), "nested");
    // "ver" names all the other files, so it goes last: whoever sees the new version finds its
    // files already uploaded.
    EXPECT_EQ(ReadBytes(folder / "order.txt"), "dir/n.bundle\nzeta.bundle\nres\nver\n");

    // Signed, to standard output: the statement just before "ver".
    tools::SigningKey::Generate().SaveFiles(folder / "release");
    // This run needs a stage of its own, as the first one now holds version 2. With "-" the list
    // is mixed with the command's other output, hence the search for a part instead of a
    // comparison of the whole.
    auto listed = RunRovane({"publish", folder / "src", "--version", "3", "--stage", folder / "signed",
                             "--sign-key", folder / "release.key", "--upload-order", "-", "--deltas", "0"});
    ASSERT_EQ(listed.exitCode, 0) << listed.err;
    EXPECT_NE(listed.out.find("dir/n.bundle\nzeta.bundle\nres\nver.sig\nver\n"), std::string::npos)
        << listed.out;

    // A staging folder that holds something, or lies inside the folder, is refused.
    auto busy = RunRovane({"publish", folder / "src", "--version", "4", "--stage", folder / "stage"});
    EXPECT_EQ(busy.exitCode, 1);
    EXPECT_NE(busy.err.find("must be empty"), std::string::npos) << busy.err;
    auto inside = RunRovane({"publish", folder / "src", "--version", "4", "--stage", folder / "src/next"});
    EXPECT_EQ(inside.exitCode, 1);
    EXPECT_NE(inside.err.find("lies inside"), std::string::npos) << inside.err;
}

// Publishing in place with the default --deltas: a device on each earlier
// version is told what it downloads with and without patches, the side file
// lists the patch, and --deltas 0 takes the patches away again.
TEST(PublishCommandTest, DeltasPatchTheChangedFileForEachKeptVersion) {
    base::TemporaryFolder folder;
    const std::string big = rovane::test_support::RandomContent(200000, 5);
    WriteBytes(folder / "dlc/big.bundle", big);
    WriteBytes(folder / "dlc/small.txt", "same");
    ASSERT_EQ(RunRovane({"publish", folder / "dlc", "--version", "1"}).exitCode, 0);
    EXPECT_FALSE(base::FileExists(folder / "dlc/ver.deltas")) << "nothing to patch from yet";
    for (int version = 2; version <= 3; ++version) {
        std::string edited = big;
        // Each edition starts from the original bytes, not from the one before: version 2 has
        // "edit2" at 2000, version 3 has "edit3" at 3000 and the original bytes back at 2000. Five
        // characters replace five, so the size stays 200000.
        edited.replace(1000 * size_t(version), 5, "edit" + std::to_string(version));
        WriteBytes(folder / "dlc/big.bundle", edited);
        auto result = RunRovane({"publish", folder / "dlc", "--version", std::to_string(version)});
        ASSERT_EQ(result.exitCode, 0) << result.err;
        // Version 2 must report on version 1, and version 3 on both 1 and 2, so an earlier version
        // has to stay patchable after more than one publish.
        for (int from = 1; from < version; ++from) {
            const std::string line = "a device on version " + std::to_string(from) + " downloads ";
            const size_t at = result.out.find(line);
            ASSERT_NE(at, std::string::npos) << result.out;
            // The search starts at the line for this version, so text printed before it cannot
            // satisfy the check. Only big.bundle changed, which makes it 1 of 1, and 200000 is its
            // full size.
            EXPECT_NE(result.out.find("(1 of 1 file as patches", at), std::string::npos) << result.out;
            EXPECT_NE(result.out.find("200000 bytes without", at), std::string::npos) << result.out;
        }
    }
    const std::string side = ReadBytes(folder / "dlc/ver.deltas");
    EXPECT_NE(side.find("record 200000 "), std::string::npos) << side;
    // small.txt is the same in every version, so there is nothing to patch and it must not be
    // listed.
    EXPECT_EQ(side.find("small.txt"), std::string::npos) << side;
    // The files a device fetches are what "ver" lists; patches are beside them.
    EXPECT_EQ(ReadBytes(folder / "dlc/big.bundle").size(), 200000u);
    // The old side is the "ver" of version 1 kept in the history, the new side is the published
    // folder. A line about version 2 is expected all the same, though neither argument names that
    // version.
    auto diff = RunRovane({"diff", folder / "dlc/ver.d/history/1.ver", folder / "dlc"});
    EXPECT_NE(diff.out.find("a device on version 2 downloads "), std::string::npos) << diff.out;

    // The content is still that of version 3. Turning patches off must also remove the side file
    // and the ver.d folder that the earlier runs left, not just skip making new ones.
    auto none = RunRovane({"publish", folder / "dlc", "--version", "4", "--deltas", "0"});
    ASSERT_EQ(none.exitCode, 0) << none.err;
    EXPECT_FALSE(base::FileExists(folder / "dlc/ver.deltas"));
    EXPECT_FALSE(base::DirectoryExists(folder / "dlc/ver.d"));
    EXPECT_EQ(none.out.find("with patches"), std::string::npos) << none.out;
}

// The names directly in `folder`, without going into sub-folders. A set is used because
// directory_iterator gives no fixed order, and two listings must compare equal whenever they hold
// the same names.
std::set<std::string> Entries(const std::string& folder) {
    std::set<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(folder))
        names.insert(entry.path().filename());
    return names;
}

// A publish into a live server folder that fails must leave the published
// "ver" and "res" exactly as they were, and nothing of its own beside them.
TEST(PublishCommandTest, AFailedPublishLeavesThePublishedFilesAsTheyWere) {
    ASSERT_TRUE(base::FileExists(rovane::test_support::RovaneBinary())) << "build the rovane target first";
    struct Case {
        const char* what;
        std::string badName;  // a file that makes the publish fail
        std::string cause;
    };
    const Case cases[] = {
        {"a name that is not UTF-8", "bad\xff\xfe.bundle", "is not UTF-8"},
        {"a nested name that is not UTF-8", "dir/\xc3(.bundle", "is not UTF-8"},
    };
    for (const Case& c : cases) {
        base::TemporaryFolder folder;
        WriteBytes(folder / "a.bundle", "first");
        WriteBytes(folder / "b.bundle", rovane::test_support::RandomContent(5000, 3));
        ASSERT_EQ(RunRovane({"publish", folder.Path(), "--version", "3"}).exitCode, 0);
        const std::string ver = ReadBytes(folder / "ver");
        const std::string res = ReadBytes(folder / "res");
        // Taken after the good publish, so whatever that run itself leaves in the folder counts as
        // expected.
        const auto before = Entries(folder.Path());

        WriteBytes(folder / c.badName, "new content");
        // With a.bundle changed as well, a "ver" or "res" written by the failing run would differ
        // from the kept bytes and be noticed.
        WriteBytes(folder / "a.bundle", "changed");
        auto result = RunRovane({"publish", folder.Path(), "--version", "4"});
        EXPECT_EQ(result.exitCode, 1) << c.what;
        EXPECT_NE(result.err.find(c.cause), std::string::npos) << c.what << ": " << result.err;
        EXPECT_EQ(ReadBytes(folder / "ver"), ver) << c.what;
        EXPECT_EQ(ReadBytes(folder / "res"), res) << c.what;
        auto after = Entries(folder.Path());
        // The test's own bad file is taken out before comparing, by the first part of its path, as
        // Entries sees the top level only. "dir/..." gives "dir"; a name without a slash gives
        // npos, and substr then returns the whole name.
        after.erase(c.badName.substr(0, c.badName.find('/')));
        EXPECT_EQ(after, before) << c.what;
    }
}

// A link that stays inside the folder is published under its own name; one
// that leads out of it (to any file the publisher can read) is refused.
TEST(PublishCommandTest, LinksOutOfTheFolderAreRefusedAndLinksInsideKept) {
    ASSERT_TRUE(base::FileExists(rovane::test_support::RovaneBinary())) << "build the rovane target first";
    base::TemporaryFolder outside;
    WriteBytes(outside / "secret", "outside the folder");
    struct Case {
        const char* what;
        std::string target;
        bool refused;
    };
    const Case cases[] = {
        {"a file beside the link", "a.bundle", false},
        {"a file in a sub-folder", "dir/inner.bundle", false},
        {"a file outside", outside / "secret", true},
        {"a relative way out", "../" + std::filesystem::path(outside.Path()).filename().string() + "/secret",
         true},
        {"a system file", "/etc/passwd", true},
    };
    for (const Case& c : cases) {
        base::TemporaryFolder root;
        // The published folder lies one level down in the temporary one, so that "../" from the
        // link leads to a place this test owns.
        const std::string folder = root / "dir-to-publish";
        WriteBytes(folder + "/a.bundle", "a");
        WriteBytes(folder + "/dir/inner.bundle", "inner");
        // The target is stored as written, and a relative one is resolved from the folder the link
        // is in. It need not exist yet, so the copy for the relative way out can be written
        // afterwards.
        std::filesystem::create_symlink(c.target, folder + "/link.bundle");
        if (std::string(c.what) == "a relative way out") {
            // The way out leads to a copy of the secret beside the folder.
            WriteBytes(root / std::filesystem::path(outside.Path()).filename().string() + "/secret",
                       "outside");
        }
        auto result = RunRovane({"publish", folder, "--version", "1"});
        if (c.refused) {
            EXPECT_EQ(result.exitCode, 1) << c.what;
            EXPECT_NE(result.err.find("'link.bundle' in '" + folder +
                                      "' is a symbolic link that leads out of the folder"),
                      std::string::npos)
                << c.what << ": " << result.err;
            // Nothing was published here before, so either file could only come from the refused
            // run.
            EXPECT_FALSE(base::FileExists(folder + "/ver")) << c.what;
            EXPECT_FALSE(base::FileExists(folder + "/res")) << c.what;
            continue;
        }
        ASSERT_EQ(result.exitCode, 0) << c.what << ": " << result.err;
        PackedFile a{"a.bundle", "a"};
        PackedFile inner{"dir/inner.bundle", "inner"};
        // The entry has the link's name and the target's bytes. Joining the folder and c.target
        // works because only the rows that are not refused get here, and their targets are
        // relative to the folder.
        PackedFile link{"link.bundle", ReadBytes(folder + "/" + c.target)};
        EXPECT_EQ(ReadBytes(folder + "/res"), rovane::test_support::DataFileImage({a, inner, link}))
            << c.what;
    }
}

TEST(PublishCommandTest, FailuresAndUsage) {
    ASSERT_TRUE(base::FileExists(rovane::test_support::RovaneBinary())) << "build the rovane target first";
    base::TemporaryFolder folder;
    auto missing = RunRovane({"publish", folder / "none", "--version", "1"});
    EXPECT_EQ(missing.exitCode, 1);
    EXPECT_NE(missing.err.find("none"), std::string::npos);
    // A missing --version and one that is not a number are usage errors and exit with 2, while the
    // missing folder above is a failure of the work and exits with 1.
    EXPECT_EQ(RunRovane({"publish", folder.Path()}).exitCode, 2);
    EXPECT_EQ(RunRovane({"publish", folder.Path(), "--version", "many"}).exitCode, 2);
}

// The wall clock in whole seconds since the epoch, the unit in which a statement's expiry is
// compared below.
int64_t Now() {
    return std::chrono::duration_cast<std::chrono::seconds>(
               std::chrono::system_clock::now().time_since_epoch())
        .count();
}

// GoogleTest builds a new fixture for each test, so every test starts with its own folder, key
// pair and unpublished content. The key files lie beside "out", not in it, so they never become
// part of the publication.
class SignedPublishTest : public ::testing::Test {
  protected:
    void SetUp() override {
        ASSERT_TRUE(base::FileExists(rovane::test_support::RovaneBinary()))
            << "build the rovane target first";
        tools::SigningKey::Generate().SaveFiles(folder / "release");
        WriteBytes(folder / "out/a.bundle", "alpha");
        WriteBytes(folder / "out/sub/b.bundle", rovane::test_support::RandomContent(5000, 9));
    }
    // Reads "ver.sig" from disk at each call, so the result belongs to the latest publish. Call it
    // only after a signed one, as an unsigned publish removes the file.
    formats::SignedStatement Statement() {
        return formats::SignedStatement::Open(ReadBytes(folder / "out/ver.sig"),
                                              formats::TrustedKey::LoadFile(folder / "release.pub"));
    }
    base::TemporaryFolder folder;
};

TEST_F(SignedPublishTest, WritesAStatementThatCoversVerAndEveryFile) {
    auto result =
        RunRovane({"publish", folder / "out", "--version", "3", "--sign-key", folder / "release.key"});
    ASSERT_EQ(result.exitCode, 0) << result.err;
    EXPECT_NE(result.out.find("signed version 3 with key"), std::string::npos) << result.out;
    auto statement = Statement();
    EXPECT_NO_THROW(statement.CheckCovers(ReadBytes(folder / "out/ver")));
    // The three are "res", "a.bundle" and "sub/b.bundle". "ver" is not among them; CheckCovers is
    // given its bytes separately.
    ASSERT_EQ(statement.files.size(), 3u);
    EXPECT_EQ(statement.Find("res")->sha256, formats::Sha256::OfFile(folder / "out/res"));
    EXPECT_EQ(statement.Find("sub/b.bundle")->sha256, formats::Sha256::OfFile(folder / "out/sub/b.bundle"));
    // Thirty days by default.
    EXPECT_NEAR(static_cast<double>(statement.expires), static_cast<double>(Now() + 30 * 86400), 60.0);
    // Published again, the statement is not a file of the publication.
    ASSERT_EQ(RunRovane({"publish", folder / "out", "--version", "4", "--sign-key", folder / "release.key"})
                  .exitCode,
              0);
    EXPECT_EQ(Statement().files.size(), 3u);
    // Unsigned, the statement goes.
    ASSERT_EQ(RunRovane({"publish", folder / "out", "--version", "5"}).exitCode, 0);
    EXPECT_FALSE(base::FileExists(folder / "out/ver.sig"));
}

TEST_F(SignedPublishTest, ExpiryTimesAreDurationsOrUtcDates) {
    struct Case {
        const char* text;
        int64_t expected;  // seconds since the epoch; below 1e9: from now
    };
    // A bare number counts as seconds, so "3600" equals "3600s". The two dates are 43200 seconds
    // apart, twelve hours: a date without a time means midnight UTC.
    const Case cases[] = {
        {"30d", 30 * 86400},
        {"12h", 12 * 3600},
        {"90m", 90 * 60},
        {"3600s", 3600},
        {"3600", 3600},
        {"2030-01-01", 1893456000},
        {"2030-01-01T12:00:00Z", 1893499200},
    };
    for (const Case& c : cases) {
        auto result = RunRovane({"publish", folder / "out", "--version", "1", "--sign-key",
                                 folder / "release.key", "--expires", c.text});
        ASSERT_EQ(result.exitCode, 0) << c.text << result.err;
        // The longest duration, 30d, is 2592000 and far below the limit, while the dates are above
        // 1.8e9, so one field can hold both kinds. Now() is read after the command has run, which
        // the tolerance of 60 seconds allows for.
        const double expected =
            c.expected < 1000000000 ? static_cast<double>(Now() + c.expected) : c.expected;
        EXPECT_NEAR(static_cast<double>(Statement().expires), expected, 60.0) << c.text;
    }
}

TEST_F(SignedPublishTest, ABadKeyOrExpiryPublishesNothing) {
    // An unsigned version 1 comes first: it gives the rows below files to compare with and leaves
    // no "ver.sig", so one found later must come from a failed run.
    ASSERT_EQ(RunRovane({"publish", folder / "out", "--version", "1"}).exitCode, 0);
    const std::string ver = ReadBytes(folder / "out/ver");
    const std::string res = ReadBytes(folder / "out/res");
    struct Case {
        std::vector<std::string> options;
        const char* error;
    };
    // The rows fail in different ways: a key file that is not there, the public half given as the
    // private one, a text that is no time, a duration of zero, and a well-formed date that has
    // passed, which gets a message of its own.
    const Case cases[] = {
        {{"--sign-key", folder / "missing.key"}, "missing.key"},
        {{"--sign-key", folder / "release.pub"}, "no PEM private key"},
        {{"--sign-key", folder / "release.key", "--expires", "soon"}, "--expires 'soon'"},
        {{"--sign-key", folder / "release.key", "--expires", "0d"}, "--expires '0d'"},
        {{"--sign-key", folder / "release.key", "--expires", "2020-01-01"}, "lies in the past"},
    };
    for (const Case& c : cases) {
        std::vector<std::string> arguments = {"publish", folder / "out", "--version", "2"};
        arguments.insert(arguments.end(), c.options.begin(), c.options.end());
        auto result = RunRovane(arguments);
        // A bad --expires value exits with 1, unlike a bad --version, which exits with 2.
        EXPECT_EQ(result.exitCode, 1) << c.error;
        EXPECT_NE(result.err.find(c.error), std::string::npos) << result.err;
        EXPECT_EQ(ReadBytes(folder / "out/ver"), ver) << c.error;
        EXPECT_EQ(ReadBytes(folder / "out/res"), res) << c.error;
        EXPECT_FALSE(base::FileExists(folder / "out/ver.sig")) << c.error;
    }
}

}  // namespace

}  // namespace rovane::app
