// Signing keys, trusted keys and signed statements: what a publisher writes
// and what the launcher believes. The SHA-256 texts are checked against the
// published test vectors, the signatures against a key that did not make
// them and against statements changed after signing.
#include "formats/signed_statement.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <string>
#include <vector>

#include "base/files.h"
#include "formats/sha256.h"
#include "formats/trusted_key.h"
#include "launcher/versions.h"
#include "tests/support/data_file_fixture.h"
#include "tools/publish/publication_signer.h"
#include "tools/publish/signing_key.h"
#include "tools/publish/versions_builder.h"

namespace rovane::formats {

namespace {

using formats::Sha256;
using formats::SignedStatement;
using formats::TrustedKey;
using formats::TrustError;
using launcher::Versions;
using rovane::test_support::PackedFile;
using rovane::test_support::WriteBytes;
using tools::PublicationSigner;
using tools::SigningKey;
using tools::VersionsBuilder;

// The expected digests are literals, so the hasher is held to outside values first; the file and
// range forms are then compared with the in-memory form.
TEST(Sha256Test, MatchesThePublishedVectorsWholeAndInPieces) {
    EXPECT_EQ(Sha256::Of(""), "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855");
    EXPECT_EQ(Sha256::Of("abc"), "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad");
    // These 56 bytes leave no room in a 64-byte block for the padding byte and the 8-byte length,
    // so finishing the digest takes a second block.
    const std::string text = "abcdbcdecdefdefgefghfghighijhijkijkljklmklmnlmnomnopnopq";
    Sha256 pieces;
    // One byte per call makes the hasher gather a block across many updates.
    for (char c : text) pieces.Update(std::string_view(&c, 1));
    EXPECT_EQ(pieces.length(), static_cast<int64_t>(text.size()));
    EXPECT_EQ(pieces.FinalHex(), "248d6a61d20638b8e5c026930c3e6039a33ce45964ff2167f6ecedd419db06c1");
    // The hasher starts over after a digest.
    pieces.Update("abc");
    EXPECT_EQ(pieces.FinalHex(), Sha256::Of("abc"));

    base::TemporaryFolder folder;
    const std::string content = rovane::test_support::RandomContent(3 << 20, 7);
    WriteBytes(folder / "big", content);
    EXPECT_EQ(Sha256::OfFile(folder / "big"), Sha256::Of(content));
    // Offset and length both differ from those of the whole file, so a range that ignored either
    // one would give another digest.
    EXPECT_EQ(Sha256::OfFileRange(folder / "big", 1000, 2 << 20), Sha256::Of(content.substr(1000, 2 << 20)));
    // The range starts 10 bytes before the end and asks for 11. A short read must throw, not give
    // the digest of fewer bytes.
    EXPECT_THROW(Sha256::OfFileRange(folder / "big", (3 << 20) - 10, 11), std::system_error);
    EXPECT_THROW(Sha256::OfFile(folder / "none"), std::system_error);
    EXPECT_TRUE(Sha256::IsHexDigest(Sha256::Of("x")));
    // Dropping one digit leaves 63, so this fails on length; the next text has the right length
    // but a letter outside the hex digits.
    EXPECT_FALSE(Sha256::IsHexDigest(Sha256::Of("x").substr(1)));
    EXPECT_FALSE(Sha256::IsHexDigest(std::string(64, 'g')));
}

// Saves one key pair, checks the file modes, tries to overwrite it, then loads both halves and
// uses them together. The later steps rely on the files from the first save.
TEST(SigningKeyTest, KeyFilesAreWrittenOnceWithAPrivateFileOnlyItsOwnerReads) {
    base::TemporaryFolder folder;
    const std::string name = folder / "release";
    SigningKey key = SigningKey::Generate();
    // A mask of 0 removes no permission bits, so the modes checked below can come only from
    // SaveFiles itself. The mask belongs to the whole process, hence it is put back right after
    // the save.
    const mode_t mask = ::umask(0);  // the private key must not depend on the caller's mask
    key.SaveFiles(name);
    ::umask(mask);
    struct stat privateStat {};
    ASSERT_EQ(::stat((name + ".key").c_str(), &privateStat), 0);
    // The mask 0777 drops the file type bits that st_mode also carries.
    EXPECT_EQ(privateStat.st_mode & 0777, 0600u);
    struct stat publicStat {};
    ASSERT_EQ(::stat((name + ".pub").c_str(), &publicStat), 0);
    EXPECT_EQ(publicStat.st_mode & 0777, 0644u);

    // Never replaced: another key of the same name is refused, the first stays.
    const std::string before = *base::ReadFile(name + ".key");
    // The second key is freshly generated, so any write to the existing file would show up as a
    // difference in the comparison that follows.
    EXPECT_THROW(SigningKey::Generate().SaveFiles(name), std::runtime_error);
    EXPECT_EQ(*base::ReadFile(name + ".key"), before);

    // The files read back into the same pair.
    SigningKey loaded = SigningKey::LoadFile(name + ".key");
    TrustedKey trusted = TrustedKey::LoadFile(name + ".pub");
    EXPECT_EQ(loaded.Fingerprint(), key.Fingerprint());
    EXPECT_EQ(trusted.Fingerprint(), key.Fingerprint());
    // The fingerprint length matters to another test here, which overwrites exactly 16 characters
    // of a statement's key line.
    EXPECT_EQ(trusted.Fingerprint().size(), 16u);
    const std::string signature = loaded.Sign("message");
    // An Ed25519 signature is 64 raw bytes, not text.
    EXPECT_EQ(signature.size(), 64u);
    EXPECT_TRUE(trusted.Verify("message", signature));
    EXPECT_FALSE(trusted.Verify("massage", signature));
    // A valid signature must fail under an unrelated public key, which shows that Verify depends
    // on the key and not just on the message.
    EXPECT_FALSE(TrustedKey::FromPem(SigningKey::Generate().PublicPem()).Verify("message", signature));
}

// Each file is given to the loader named by its flag, and the refusal must come at load time,
// before any signing or verifying is tried.
TEST(SigningKeyTest, FilesThatHoldNoEd25519KeyAreRefused) {
    base::TemporaryFolder folder;
    SigningKey::Generate().SaveFiles(folder / "k");
    // An RSA key, made by the openssl tool (not by the code under test).
    ASSERT_EQ(std::system(("openssl genpkey -algorithm RSA -pkeyopt rsa_keygen_bits:1024 -out '" +
                           (folder / "rsa.key") + "' 2>/dev/null && openssl pkey -in '" +
                           (folder / "rsa.key") + "' -pubout -out '" + (folder / "rsa.pub") + "' 2>/dev/null")
                              .c_str()),
              0);
    // The PEM markers are right and only the body is bad, so the refusal has to come from decoding
    // the content.
    WriteBytes(folder / "junk", "-----BEGIN PUBLIC KEY-----\nnot base64\n-----END PUBLIC KEY-----\n");
    struct Case {
        std::string path;
        bool privateKey;
    };
    // The flag picks the loader: true for SigningKey::LoadFile, false for TrustedKey::LoadFile. A
    // missing file is tried with both.
    const std::vector<Case> cases = {
        {folder / "k.pub", true},    // a public key given as the private one
        {folder / "k.key", false},   // a private key given as the trusted one
        {folder / "rsa.key", true},  // another kind of key
        {folder / "rsa.pub", false}, {folder / "junk", false},
        {folder / "missing", true},  {folder / "missing", false},
    };
    for (const Case& c : cases) {
        if (c.privateKey) {
            EXPECT_THROW(SigningKey::LoadFile(c.path), std::runtime_error) << c.path;
        } else {
            EXPECT_THROW(TrustedKey::LoadFile(c.path), std::runtime_error) << c.path;
        }
    }
}

// Gives each test its own key pair, a version file image and a statement that agrees with that
// image. Tests change copies or the signed text to break one agreement at a time. Members are
// initialized in the order they are declared, before the constructor body runs, so the body can
// hash the finished image.
class SignedStatementTest : public ::testing::Test {
  protected:
    SignedStatementTest() {
        statement.version = 7;
        statement.expires = 1893456000;  // 2030-01-01
        statement.verSha256 = Sha256::Of(ver);
        // These entries must match the records packed into the image below in name and length:
        // "res bytes" is 9 bytes and "a" is 1. CheckCovers compares the two sides, so a change to
        // one needs the same change to the other.
        statement.files = {{Sha256::Of("res bytes"), 9, "res"}, {Sha256::Of("a"), 1, "dir/a b.bundle"}};
    }

    std::string ver = rovane::test_support::VersionFileImage(
        7, {PackedFile{"res", "res bytes"}, PackedFile{"dir/a b.bundle", "a"}});
    SigningKey key = SigningKey::Generate();
    // Must stay declared after the key, whose public half it reads during initialization.
    TrustedKey trusted = TrustedKey::FromPem(key.PublicPem());
    SignedStatement statement;
};

TEST_F(SignedStatementTest, ASignedStatementOpensWithItsKeyAndCoversItsVersionFile) {
    const std::string file = PublicationSigner::SignStatement(statement, key);
    // A reverse search starting at position 0 can match only there, so this tests that the text
    // begins with the header.
    EXPECT_EQ(file.rfind(SignedStatement::HEADER, 0), 0u);
    SignedStatement opened = SignedStatement::Open(file, trusted);
    // The fixture leaves this field unset, so the fingerprint comes from signing and opening, not
    // from the input.
    EXPECT_EQ(opened.key, key.Fingerprint());
    EXPECT_EQ(opened.version, 7);
    EXPECT_EQ(opened.expires, 1893456000);
    EXPECT_EQ(opened.verSha256, Sha256::Of(ver));
    ASSERT_EQ(opened.files.size(), 2u);
    // The name contains a space, so finding it again shows that the line is not cut at the first
    // blank inside a name.
    ASSERT_NE(opened.Find("dir/a b.bundle"), nullptr);
    EXPECT_EQ(opened.Find("dir/a b.bundle")->sha256, Sha256::Of("a"));
    EXPECT_EQ(opened.Find("dir/a b.bundle")->len, 1);
    EXPECT_EQ(opened.Find("other"), nullptr);
    EXPECT_NO_THROW(opened.CheckCovers(ver));
    EXPECT_NO_THROW(opened.CheckNotExpired(1893456000));
    // The expiry second itself still counts as valid; one second later is the first that is
    // refused.
    EXPECT_THROW(opened.CheckNotExpired(1893456001), TrustError);
    EXPECT_EQ(SignedStatement::TimeText(1893456000), "2030-01-01 00:00:00 UTC");
}

// Each case damages a validly signed text in one way and expects a particular reason. Three kinds
// are told apart: text that does not have the form of a statement, a statement naming another key,
// and a signature that does not fit the text.
TEST_F(SignedStatementTest, AStatementChangedAfterSigningOrSignedByAnotherKeyIsRefused) {
    const std::string file = PublicationSigner::SignStatement(statement, key);
    const size_t versionAt = file.find("version 7");
    struct Case {
        const char* what;
        std::string bytes;
        const char* reason;
    };
    std::string oneByte = file;
    // "version " is 8 characters long, so this offset lands on the digit.
    oneByte[versionAt + 8] = '8';  // "version 8"
    std::string fileLine = file;
    // Flipping the lowest bit always gives a different byte, whatever the digest begins with.
    fileLine[fileLine.find("file ") + 5] ^= 1;  // a digest changed
    std::string unended = file;
    unended.pop_back();  // no line end after the signature
    // Cuts the line end and two characters of the signature, then puts the line end back, so the
    // case fails on the signature's length and not on a missing line end.
    std::string shortSignature = file.substr(0, file.size() - 3) + "\n";
    SigningKey other = SigningKey::Generate();
    std::string otherKeyNamingTrusted = PublicationSigner::SignStatement(statement, other);
    // Overwrites the 16 fingerprint characters after "key " so that the statement names the
    // trusted key. The key name then no longer gives it away, and only the signature can: the
    // expected reason differs from that of the untouched text signed by the same other key.
    otherKeyNamingTrusted.replace(otherKeyNamingTrusted.find("key ") + 4, 16, key.Fingerprint());
    const std::vector<Case> cases = {
        {"a digit of the version", oneByte, "does not match its statement"},
        {"a digest", fileLine, "does not match its statement"},
        {"no final line end", unended, "not a signed statement"},
        {"a short signature", shortSignature, "not a signed statement"},
        {"signed by another key", PublicationSigner::SignStatement(statement, other),
         "signed by another key"},
        {"another key naming the trusted one", otherKeyNamingTrusted, "does not match its statement"},
        {"no statement at all", "hello\n", "not a signed statement"},
        {"empty", "", "not a signed statement"},
    };
    for (const Case& c : cases) {
        // The message is checked as well as the type, so the exception is caught by hand.
        // ADD_FAILURE is reached only when Open returns.
        try {
            SignedStatement::Open(c.bytes, trusted);
            ADD_FAILURE() << c.what << " was accepted";
        } catch (const TrustError& error) {
            EXPECT_NE(std::string(error.what()).find(c.reason), std::string::npos)
                << c.what << ": " << error.what();
        }
    }
}

// The statements here are all properly signed and open without error; what must be refused is the
// pairing with a version file, in CheckCovers.
TEST_F(SignedStatementTest, AVersionFileThatIsNotTheSignedOneIsRefused) {
    SignedStatement opened = SignedStatement::Open(PublicationSigner::SignStatement(statement, key), trusted);
    std::string changed = ver;
    changed.back() ^= 0x20;  // one byte of the last record's hash text
    SignedStatement otherVersion = statement;
    // The statement holds the digest of a version 8 image but says version 7. The digest check
    // therefore passes, and the comparison of version numbers has to refuse it.
    otherVersion.verSha256 = Sha256::Of(rovane::test_support::VersionFileImage(
        8, {PackedFile{"res", "res bytes"}, PackedFile{"dir/a b.bundle", "a"}}));
    otherVersion.version = 7;
    SignedStatement fewerFiles = statement;
    // Only the list is shortened; the digest of the version file stays right, so the refusal must
    // come from comparing records.
    fewerFiles.files.pop_back();
    SignedStatement otherLength = statement;
    // The image records 1 byte for this name, so the statement and the version file disagree on
    // length alone.
    otherLength.files[1].len = 2;
    struct Case {
        const char* what;
        SignedStatement statement;
        // The bytes handed to CheckCovers, which need not be those the statement was made for.
        std::string ver;
        const char* reason;
    };
    const std::vector<Case> cases = {
        {"one byte of ver", opened, changed, "SHA-256 differs"},
        {"ver of another version",
         SignedStatement::Open(PublicationSigner::SignStatement(otherVersion, key), trusted),
         rovane::test_support::VersionFileImage(
             8, {PackedFile{"res", "res bytes"}, PackedFile{"dir/a b.bundle", "a"}}),
         "the version file says 8"},
    };
    for (const Case& c : cases) {
        try {
            c.statement.CheckCovers(c.ver);
            ADD_FAILURE() << c.what << " was accepted";
        } catch (const TrustError& error) {
            EXPECT_NE(std::string(error.what()).find(c.reason), std::string::npos)
                << c.what << ": " << error.what();
        }
    }
    // A statement whose records differ from the bytes it hashes (a broken signer).
    EXPECT_THROW(
        SignedStatement::Open(PublicationSigner::SignStatement(fewerFiles, key), trusted).CheckCovers(ver),
        TrustError);
    EXPECT_THROW(
        SignedStatement::Open(PublicationSigner::SignStatement(otherLength, key), trusted).CheckCovers(ver),
        TrustError);
}

// The signed text gives each file one line, so a line break inside a name would let it pass for
// further lines. Signing has to throw before any text is returned.
TEST_F(SignedStatementTest, ANameThatCannotStandOnOneLineIsNotSigned) {
    statement.files[1].name = "two\nlines";
    EXPECT_THROW(PublicationSigner::SignStatement(statement, key), std::invalid_argument);
}

// Runs the signer on a real folder: build, sign, reopen from disk, then spoil the folder and sign
// again. The order matters, as the later refusals are checked against the statement file from the
// first signing.
TEST(PublicationSignerTest, SignsEveryListedFileAndRefusesAFolderThatIsNotWhatItsVersionFileSays) {
    base::TemporaryFolder folder;
    WriteBytes(folder / "a.bundle", "alpha");
    WriteBytes(folder / "sub/b.bundle", rovane::test_support::RandomContent(100000, 3));
    // Comes after the bundles are written, since the version file records them as they are now. It
    // also leaves the "ver" and "res" files read below.
    VersionsBuilder::Build(folder.Path(), {"a.bundle", "sub/b.bundle"}, 4);
    SigningKey key = SigningKey::Generate();
    SignedStatement written = PublicationSigner::Sign(folder.Path(), key, 2000000000);
    auto file = base::ReadFile(folder / "ver.sig");
    ASSERT_TRUE(file);
    SignedStatement opened = SignedStatement::Open(*file, TrustedKey::FromPem(key.PublicPem()));
    EXPECT_NO_THROW(opened.CheckCovers(*base::ReadFile(folder / "ver")));
    EXPECT_EQ(opened.version, 4);
    EXPECT_EQ(opened.expires, 2000000000);
    // Two bundles were listed, yet three files are signed: "res" is covered too and comes first.
    ASSERT_EQ(opened.files.size(), 3u);
    EXPECT_EQ(opened.files[0].name, "res");
    EXPECT_EQ(opened.files[0].sha256, Sha256::OfFile(folder / "res"));
    EXPECT_EQ(opened.Find("sub/b.bundle")->sha256, Sha256::OfFile(folder / "sub/b.bundle"));
    // The returned statement carries the signer's fingerprint, as the one read from disk does.
    EXPECT_EQ(written.key, key.Fingerprint());

    // A listed file that changed length since "ver" was written: nothing is
    // signed, and the earlier statement stays as it was.
    WriteBytes(folder / "a.bundle", "alphabet");
    // "alphabet" is 8 bytes where the version file still says 5.
    EXPECT_THROW(PublicationSigner::Sign(folder.Path(), key, 2000000000), std::runtime_error);
    EXPECT_EQ(base::ReadFile(folder / "ver.sig"), file);
    base::RemoveAll(folder / "sub/b.bundle");
    EXPECT_THROW(PublicationSigner::Sign(folder.Path(), key, 2000000000), std::runtime_error);
    PublicationSigner::RemoveStatement(folder.Path());
    EXPECT_FALSE(base::FileExists(folder / "ver.sig"));
}

}  // namespace

}  // namespace rovane::formats
