// What the launcher believes of a publication given its trusted key: the
// server's statement with its expiry and the rollback floor, the shipped one
// without them, the floor kept in a file, and which files the device already
// holds with the signed digest (loose, or in its data file).
#include "launcher/publication_trust.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "base/files.h"
#include "base/format.h"
#include "formats/sha256.h"
#include "launcher/vdisk.h"
#include "launcher/versions.h"
#include "tests/support/crc_forgery.h"
#include "tests/support/data_file_fixture.h"
#include "tools/publish/publication_signer.h"
#include "tools/publish/signing_key.h"
#include "tools/publish/versions_builder.h"

namespace rovane::launcher {

namespace {

using formats::SignedStatement;
using formats::TrustedKey;
using formats::TrustError;
using launcher::PublicationTrust;
using launcher::VDisk;
using launcher::Versions;
using rovane::test_support::WriteBytes;
using tools::PublicationSigner;
using tools::SigningKey;
using tools::VersionsBuilder;

constexpr int64_t NOW = 1800000000;

class PublicationTrustTest : public ::testing::Test {
  protected:
    // A publication of `version` in its own folder; returns the folder.
    std::string Publish(int version, int64_t expires = NOW + 1000, const SigningKey* signer = nullptr) {
        const std::string out = base::Format("{0}/v{1}", folder.Path(), version);
        WriteBytes(out + "/a.bundle", base::Format("alpha {0}", version));
        WriteBytes(out + "/b.bundle", rovane::test_support::RandomContent(4000, 5));
        VersionsBuilder::Build(out, {"a.bundle", "b.bundle"}, version);
        PublicationSigner::Sign(out, signer ? *signer : key, expires);
        return out;
    }
    std::string Ver(const std::string& out) { return *base::ReadFile(out + "/ver"); }
    std::optional<std::string> Statement(const std::string& out) { return base::ReadFile(out + "/ver.sig"); }

    base::TemporaryFolder folder;
    SigningKey key = SigningKey::Generate();
    PublicationTrust trust{TrustedKey::FromPem(key.PublicPem()), folder / "data/signed-version",
                           [] { return NOW; }};
};

TEST_F(PublicationTrustTest, TheServersPublicationMustBeSignedCurrentAndNotOlderThanWhatWasInstalled) {
    const std::string v2 = Publish(2);
    EXPECT_EQ(trust.CheckServer(Ver(v2), Statement(v2), "").version, 2);
    EXPECT_EQ(trust.HighestInstalled(), -1);
    trust.Installed(3);
    trust.Installed(2);  // never lowered
    // Kept in its file: another launcher run sees it.
    PublicationTrust later(TrustedKey::FromPem(key.PublicPem()), folder / "data/signed-version",
                           [] { return NOW; });
    EXPECT_EQ(later.HighestInstalled(), 3);
    struct Case {
        const char* what;
        std::string ver;
        std::optional<std::string> statement;
        std::string deviceVer;
        const char* reason;  // empty: trusted
    };
    const std::string v1 = Publish(1);
    const std::string stale = Publish(4, NOW - 1);
    const std::string v5 = Publish(5);
    const std::vector<Case> cases = {
        {"older than installed", Ver(v1), Statement(v1), "", "older than version 3"},
        {"older but the device's own", Ver(v1), Statement(v1), Ver(v1), ""},
        {"expired", Ver(stale), Statement(stale), "", "expired on"},
        {"newer", Ver(v5), Statement(v5), "", ""},
        {"no statement", Ver(v5), std::nullopt, "", "publishes no signed statement"},
        {"another version's statement", Ver(v5), Statement(v1), "", "does not match its signed statement"},
    };
    for (const Case& c : cases) {
        try {
            later.CheckServer(c.ver, c.statement, c.deviceVer);
            EXPECT_STREQ(c.reason, "") << c.what << " was trusted";
        } catch (const TrustError& error) {
            EXPECT_NE(std::string(c.reason), "") << c.what << ": " << error.what();
            EXPECT_NE(std::string(error.what()).find(c.reason), std::string::npos)
                << c.what << ": " << error.what();
        }
    }
}

TEST_F(PublicationTrustTest, ShippedFilesNeedTheirStatementButNeitherExpireNorCountAsRollbacks) {
    trust.Installed(9);
    const std::string old = Publish(1, NOW - 100000);
    EXPECT_EQ(trust.CheckShipped(Ver(old), Statement(old)).version, 1);
    EXPECT_THROW(trust.CheckShipped(Ver(old), std::nullopt), TrustError);
    SigningKey other = SigningKey::Generate();
    const std::string foreign = Publish(2, NOW + 100, &other);
    EXPECT_THROW(trust.CheckShipped(Ver(foreign), Statement(foreign)), TrustError);
}

TEST_F(PublicationTrustTest, AFileCountsAsHeldOnlyWithItsSignedDigest) {
    const std::string v2 = Publish(2);
    SignedStatement wanted = trust.CheckServer(Ver(v2), Statement(v2), "");
    auto records = Versions::LoadVersions(v2 + "/ver", true);
    const formats::VFile& a = records[1];
    // The device: a data file with both files, and its statement.
    const std::string save = folder / "device";
    WriteBytes(save + "/a.bundle", *base::ReadFile(v2 + "/a.bundle"));
    WriteBytes(save + "/b.bundle", *base::ReadFile(v2 + "/b.bundle"));
    VDisk built;
    built.AddFile("a.bundle", a.len, a.hash);
    built.AddFile("b.bundle", records[2].len, records[2].hash);
    built.name = save + "/res";
    built.Save();
    base::RemoveAll(save + "/a.bundle");
    base::RemoveAll(save + "/b.bundle");
    VDisk disk;
    ASSERT_TRUE(disk.Load(save + "/res"));

    // Read from the data file, or vouched for by its statement.
    EXPECT_TRUE(trust.Holds(wanted, a, disk, nullptr, save + "/a.bundle"));
    EXPECT_TRUE(trust.Holds(wanted, a, disk, &wanted, save + "/a.bundle"));
    // A loose file of the record's length is what the loader takes: it is judged.
    const std::string real = *base::ReadFile(v2 + "/a.bundle");
    WriteBytes(save + "/a.bundle", rovane::test_support::ForgeSameCrc(real, 0, real.size(), 1));
    EXPECT_FALSE(trust.Holds(wanted, a, disk, &wanted, save + "/a.bundle"));
    WriteBytes(save + "/a.bundle", real);
    EXPECT_TRUE(trust.Holds(wanted, a, disk, nullptr, save + "/a.bundle"));
    base::RemoveAll(save + "/a.bundle");

    // Packed bytes forged with the same CRC-32: read, they are refused; a
    // statement that gives the same digest vouches without reading.
    const formats::VFile packed = *disk.GetFile("b.bundle");
    std::string data = *base::ReadFile(save + "/res");
    data = rovane::test_support::ForgeSameCrc(data, packed.offset, packed.len, packed.offset + 10);
    base::WriteFileAtomic(save + "/res", data);
    EXPECT_FALSE(trust.Holds(wanted, records[2], disk, nullptr, save + "/b.bundle"));
    SignedStatement otherDigest = wanted;
    otherDigest.files[2].sha256 = formats::Sha256::Of("something else");
    EXPECT_FALSE(trust.Holds(wanted, records[2], disk, &otherDigest, save + "/b.bundle"));
    EXPECT_TRUE(trust.Holds(wanted, records[2], disk, &wanted, save + "/b.bundle"));
    // Not in the statement, or not on the device at all.
    formats::VFile unknown = a;
    unknown.name = "c.bundle";
    EXPECT_FALSE(trust.Holds(wanted, unknown, disk, &wanted, save + "/c.bundle"));
    EXPECT_FALSE(trust.Holds(wanted, a, VDisk(), &wanted, save + "/a.bundle"));
}

TEST_F(PublicationTrustTest, TheDataFilesStatementIsReadOnlyWhenItOpensWithTheKey) {
    const std::string v2 = Publish(2);
    EXPECT_TRUE(trust.ReadStatement(v2 + "/ver.sig").has_value());
    EXPECT_FALSE(trust.ReadStatement(v2 + "/missing").has_value());
    SigningKey other = SigningKey::Generate();
    const std::string foreign = Publish(3, NOW + 10, &other);
    EXPECT_FALSE(trust.ReadStatement(foreign + "/ver.sig").has_value());
}

}  // namespace

}  // namespace rovane::launcher
