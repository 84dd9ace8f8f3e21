// Applying patches on the device: the result is installed only when it is
// exactly the record's bytes; a damaged or cut patch, a base that is not the
// patch's, a result with other bytes or a kill while writing leave no loose
// file (and an earlier one untouched).
#include "launcher/patch_applier.h"

#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <zstd.h>

#include <csignal>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <string>

#include "base/files.h"
#include "engine/assets/asset_bundle.h"
#include "formats/delta_index.h"
#include "formats/sha256.h"
#include "launcher/decrypted_bundle.h"
#include "script/hotfix/crypto_helper.h"
#include "script/hotfix/dll_mgr.h"
#include "tests/support/child_test.h"
#include "tests/support/test_bytes.h"
#include "tools/publish/patch_maker.h"

namespace rovane::launcher {

namespace {

using formats::DeltaIndex;
using formats::Sha256;
using launcher::PatchApplier;
using rovane::test_support::HashText;
using rovane::test_support::PatternBytes;
using tools::PatchMaker;

// Environment variable through which a parent test hands its temporary folder to the child
// process. The child tests are DISABLED_, so an ordinary run skips them and the parent starts them
// by name.
constexpr const char* CHILD_FOLDER = "ROVANE_PATCH_CHILD_FOLDER";
// 96 MiB. The parent writes files of this size and the child passes the same constant as the base
// length, so both must use it.
constexpr size_t LARGE = 96 << 20;

// The process's address space now (VmSize, bytes): what RLIMIT_AS counts.
size_t AddressSpace() {
    std::ifstream status("/proc/self/status");
    // The kernel gives the value in kB after the label: substr(7) drops "VmSize:", stoull skips
    // the blanks and stops at the unit, and 1024 turns the number into bytes.
    for (std::string line; std::getline(status, line);)
        if (line.rfind("VmSize:", 0) == 0) return size_t(std::stoull(line.substr(7))) * 1024;
    // Reached when the file can't be read or has no such line.
    return 0;
}

// An old content and a new one made of its pieces moved, edited and extended.
struct Pair {
    std::string oldBytes;
    std::string newBytes;
};

// The halves of the old content swap places with 300 new bytes between them, then one byte is
// changed. For size 300000 the result has 300300 bytes, and the changed byte, at 100000, lies in
// the part moved from the old second half.
Pair EditedPair(size_t size) {
    Pair pair;
    pair.oldBytes = PatternBytes(size, 7);
    pair.newBytes = pair.oldBytes.substr(size / 2) + PatternBytes(300, 9) + pair.oldBytes.substr(0, size / 2);
    pair.newBytes[size / 3] ^= 0x5a;
    return pair;
}

// Describes the bytes a result must have. The length and CRC are filled in either way; the SHA-256
// is added only in signed mode.
PatchApplier::Target TargetOf(const std::string& bytes, bool signedMode = false) {
    return {static_cast<int64_t>(bytes.size()), HashText(bytes),
            signedMode ? Sha256::Of(bytes) : std::string()};
}

class PatchApplierTest : public testing::Test {
  protected:
    // Replaces a file of the same name, which lets the case loops reuse one path.
    std::string Write(const std::string& name, const std::string& bytes) {
        const std::string path = folder / name;
        base::WriteFileAtomic(path, bytes);
        return path;
    }
    base::TemporaryFolder folder{"patch-applier"};
};

TEST_F(PatchApplierTest, InstallsExactlyTheNewBytesFromALooseBaseOrOneInsideADataFile) {
    const Pair pair = EditedPair(300000);
    const std::string patch = Write("p.patch", PatchMaker::Make(pair.oldBytes, pair.newBytes));
    // The patch must stay under a tenth of the new file, here 30030 bytes, which shows that the
    // moved halves are copied from the base and not stored again.
    EXPECT_LT(patch.size() * 10, pair.newBytes.size());
    // The same base alone and at an odd offset inside a larger file.
    const std::string loose = Write("old.bin", pair.oldBytes);
    // "header-" is 7 characters long, hence the offset 7 below. The text after the base checks
    // that the given length is respected too.
    const std::string packed = Write("res", "header-" + pair.oldBytes + "-next record");
    for (const PatchApplier::Base& base : {PatchApplier::Base{loose, 0, int64_t(pair.oldBytes.size())},
                                           PatchApplier::Base{packed, 7, int64_t(pair.oldBytes.size())}}) {
        const std::string out = folder / "new.bin";
        // Without this the second round could pass on the file the first one installed.
        base::RemoveAll(out);
        auto error = PatchApplier::Apply(base, folder / "p.patch", out, TargetOf(pair.newBytes, true), {});
        ASSERT_FALSE(error) << *error;
        EXPECT_EQ(base::ReadFile(out), pair.newBytes);
        EXPECT_FALSE(base::FileExists(out + PatchApplier::TEMPORARY_SUFFIX));
    }
}

TEST_F(PatchApplierTest, RefusesEveryPatchThatDoesNotGiveTheRecordsBytes) {
    const Pair pair = EditedPair(200000);
    const std::string patch = PatchMaker::Make(pair.oldBytes, pair.newBytes);
    std::string damaged = patch;
    damaged[damaged.size() / 2] ^= 0x10;
    std::string otherBase = pair.oldBytes;
    // One flipped bit gives a base of the right length but other content.
    otherBase[1000] ^= 0x01;
    struct Case {
        const char* what;
        std::string patch;
        std::string base;
        PatchApplier::Target target;
    };
    // Unsigned, so the cases built on it are refused without help from a SHA-256.
    const PatchApplier::Target good = TargetOf(pair.newBytes);
    PatchApplier::Target wrongCrc = good;
    wrongCrc.crc = HashText("something else");
    // The real result has 200300 bytes; this record asks for 200299.
    PatchApplier::Target shorter = good;
    shorter.len -= 1;
    // Length and CRC are right here, so only the digest can cause the refusal.
    PatchApplier::Target wrongSha = TargetOf(pair.newBytes, true);
    wrongSha.sha256 = Sha256::Of("something else");
    const Case cases[] = {
        {"a damaged patch", damaged, pair.oldBytes, good},
        {"a cut patch", patch.substr(0, patch.size() - 20), pair.oldBytes, good},
        {"an empty patch", "", pair.oldBytes, good},
        {"not a patch at all", PatternBytes(5000, 3), pair.oldBytes, good},
        {"a base that is not the patch's", patch, otherBase, good},
        {"a record with another CRC", patch, pair.oldBytes, wrongCrc},
        {"a record that is shorter", patch, pair.oldBytes, shorter},
        {"a signed record with another SHA-256", patch, pair.oldBytes, wrongSha},
    };
    const std::string out = folder / "new.bin";
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Write("p.patch", c.patch);
        const std::string base = Write("old.bin", c.base);
        // Written again for each case, so a damaged earlier file is blamed on the case that
        // damaged it.
        Write("new.bin", "the earlier loose file");
        auto error =
            PatchApplier::Apply({base, 0, int64_t(c.base.size())}, folder / "p.patch", out, c.target, {});
        ASSERT_TRUE(error);
        // The caller needs a reason it can show or log, not just a failure.
        EXPECT_FALSE(error->empty());
        EXPECT_EQ(base::ReadFile(out), "the earlier loose file");
        EXPECT_FALSE(base::FileExists(out + PatchApplier::TEMPORARY_SUFFIX));
    }
}

TEST_F(PatchApplierTest, AMissingPatchOrBaseIsAnErrorNotACrash) {
    const std::string base = Write("old.bin", "old");
    EXPECT_TRUE(
        PatchApplier::Apply({base, 0, 3}, folder / "none.patch", folder / "out", TargetOf("new"), {}));
    // The old file serves as the patch, so the base is the only path that doesn't exist.
    EXPECT_TRUE(PatchApplier::Apply({folder / "none", 0, 3}, base, folder / "out", TargetOf("new"), {}));
    EXPECT_FALSE(base::FileExists(folder / "out"));
}

// The encrypted assembly's bundle: a one-method change moves every AES block
// after it, so the stored bytes patch badly; the decrypted form patches small
// and comes back as exactly the stored bytes of the new bundle.
TEST_F(PatchApplierTest, PatchesTheAssemblyBundleDecryptedAndEncryptsTheResultAgain) {
    const std::string key = "0123456789abcdef0123456789abcdef";
    // Packs the encrypted assembly beside a plain entry, so the round trip also covers content
    // that isn't encrypted.
    auto bundle = [&](const std::string& assembly) {
        auto cipher = script::CryptoHelper::AesEncrypt(assembly, key);
        engine::BundleWriter writer;
        writer.Add(std::string(script::DLLMgr::ENCRYPTED_PATH), "TextAsset",
                   std::string(cipher->begin(), cipher->end()));
        writer.Add("Assets/HotUpdateResources/TextAsset/Note.txt", "TextAsset", "a note");
        return writer.ToBytes();
    };
    const std::string oldAssembly = PatternBytes(120000, 11);
    // Fifteen bytes go in at 50001, one byte into a 16-byte AES block (3125 * 16 = 50000). As 15
    // is no multiple of 16, everything after the insertion sits differently within its blocks.
    const std::string newAssembly =
        oldAssembly.substr(0, 50001) + "one method more" + oldAssembly.substr(50001);
    const std::string oldBundle = bundle(oldAssembly);
    const std::string newBundle = bundle(newAssembly);
    auto oldPlain = launcher::DecryptedBundle::Decrypt(oldBundle, key);
    auto newPlain = launcher::DecryptedBundle::Decrypt(newBundle, key);
    ASSERT_TRUE(oldPlain && newPlain);
    // Encrypting must give back the stored bundle byte for byte; otherwise no result could match a
    // target computed from the stored bytes.
    EXPECT_EQ(launcher::DecryptedBundle::Encrypt(*newPlain, key), newBundle);
    const std::string decrypted = PatchMaker::Make(*oldPlain, *newPlain);
    EXPECT_LT(decrypted.size() * 20, PatchMaker::Make(oldBundle, newBundle).size());

    Write("p.patch", decrypted);
    const std::string base = Write("old.bundle", oldBundle);
    PatchApplier::Options options;
    // The patch was made between decrypted forms, while the base file and the target below are the
    // stored, encrypted ones; the form and the key let Apply convert on both sides.
    options.form = DeltaIndex::FORM_DECRYPTED;
    options.key = key;
    const std::string out = folder / "new.bundle";
    auto error = PatchApplier::Apply({base, 0, int64_t(oldBundle.size())}, folder / "p.patch", out,
                                     TargetOf(newBundle, true), options);
    ASSERT_FALSE(error) << *error;
    EXPECT_EQ(base::ReadFile(out), newBundle);
    // Another key decrypts to other bytes: refused, nothing installed.
    base::RemoveAll(out);
    options.key = "fedcba9876543210fedcba9876543210";
    EXPECT_TRUE(PatchApplier::Apply({base, 0, int64_t(oldBundle.size())}, folder / "p.patch", out,
                                    TargetOf(newBundle), options));
    EXPECT_FALSE(base::FileExists(out));
}

// A child that is killed (SIGKILL) in the middle of writing the result.
TEST(PatchApplierChild, DISABLED_KilledWhileApplying) {
    const char* folder = std::getenv(CHILD_FOLDER);
    ASSERT_NE(folder, nullptr);
    // Must be the size the parent uses, because the lengths and the target passed below describe
    // files the parent wrote.
    const Pair pair = EditedPair(2 << 20);
    const std::string dir = folder;
    PatchApplier::Options options;
    // SIGKILL can't be caught, so the first call ends the process with no destructor or cleanup
    // run.
    options.afterPiece = [](int64_t) { std::raise(SIGKILL); };
    PatchApplier::Apply({dir + "/old.bin", 0, int64_t(pair.oldBytes.size())}, dir + "/p.patch",
                        dir + "/new.bin", TargetOf(pair.newBytes), options);
}

// A child whose address space may grow by the two mapped files and 24 MiB
// only applies a patch of a 96 MiB file: the window is the mapped output,
// never a buffer of the file's size on the heap.
TEST(PatchApplierChild, DISABLED_AppliesALargeFileWithLittleMemory) {
    const std::string dir = std::getenv(CHILD_FOLDER);
    const std::string newBytes = *base::ReadFile(dir + "/new.bin");
    // Computed before the limit is set, since it needs the whole file in memory.
    const PatchApplier::Target target = TargetOf(newBytes);
    std::string().swap(const_cast<std::string&>(newBytes));
    // The soft limit is 2 * 96 + 24 = 216 MiB above the present size. A heap copy of the 96 MiB
    // file doesn't fit in the spare 24 MiB, so making one would fail.
    struct rlimit limit {
        AddressSpace() + 2 * LARGE + (24 << 20), RLIM_INFINITY
    };
    ASSERT_EQ(::setrlimit(RLIMIT_AS, &limit), 0);
    auto error = PatchApplier::Apply({dir + "/old.bin", 0, int64_t(LARGE)}, dir + "/p.patch",
                                     dir + "/out.bin", target, {});
    // Code 2 tells a refused patch from gtest's own failure code 1. _Exit skips the test
    // framework's shutdown, which would otherwise run under the tight limit.
    if (error) std::_Exit(2);
    std::_Exit(0);
}

TEST_F(PatchApplierTest, ALargeFileIsPatchedWithBoundedMemory) {
    const std::string oldBytes = PatternBytes(LARGE, 21);
    std::string newBytes = oldBytes;
    // The replaced range keeps its length, so old and new are both exactly LARGE bytes.
    newBytes.replace(LARGE / 2, 4 << 20, PatternBytes(4 << 20, 22));  // a patch of several input pieces
    Write("old.bin", oldBytes);
    Write("new.bin", newBytes);
    // A quick patch of the same shape as the publisher's (the window covers both).
    std::unique_ptr<ZSTD_CCtx, decltype(&ZSTD_freeCCtx)> cctx(ZSTD_createCCtx(), ZSTD_freeCCtx);
    ZSTD_CCtx_setParameter(cctx.get(), ZSTD_c_compressionLevel, 1);
    // Lets the fast level find matches about 96 MiB back, where the old content lies.
    ZSTD_CCtx_setParameter(cctx.get(), ZSTD_c_enableLongDistanceMatching, 1);
    ZSTD_CCtx_setParameter(cctx.get(), ZSTD_c_windowLog, PatchMaker::WindowLog(LARGE, LARGE));
    // zstd only refers to the prefix, and for the next frame only, so oldBytes must stay unchanged
    // until the compression below is done.
    ZSTD_CCtx_refPrefix(cctx.get(), oldBytes.data(), oldBytes.size());
    // The bound is large enough for any result, so a single call suffices.
    std::string patch(ZSTD_compressBound(newBytes.size()), '\0');
    const size_t size =
        ZSTD_compress2(cctx.get(), patch.data(), patch.size(), newBytes.data(), newBytes.size());
    // Errors come back in the same size_t, so this must be checked before the value is used as a
    // length.
    ASSERT_FALSE(ZSTD_isError(size));
    patch.resize(size);
    Write("p.patch", patch);
    rovane::test_support::ChildTest child("PatchApplierChild.DISABLED_AppliesALargeFileWithLittleMemory",
                                          {{CHILD_FOLDER, folder.Path()}});
    ASSERT_TRUE(child.started());
    const int status = child.Wait();
    // False if the child died from a signal, for instance an abort after a failed allocation.
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0);
    // A plain comparison keeps a failure from printing 96 MiB; a missing file compares unequal.
    EXPECT_TRUE(base::ReadFile(folder / "out.bin") == newBytes);
}

TEST_F(PatchApplierTest, AKillWhileApplyingLeavesNoLooseFileAndTheNextRunInstallsIt) {
    const Pair pair = EditedPair(2 << 20);
    // The child looks for these fixed names in the folder it is given.
    Write("old.bin", pair.oldBytes);
    Write("p.patch", PatchMaker::Make(pair.oldBytes, pair.newBytes));
    rovane::test_support::ChildTest child("PatchApplierChild.DISABLED_KilledWhileApplying",
                                          {{CHILD_FOLDER, folder.Path()}});
    ASSERT_TRUE(child.started());
    const int status = child.Wait();
    // A normal exit would mean the callback never ran and the kill was not tested.
    ASSERT_TRUE(WIFSIGNALED(status));
    EXPECT_EQ(WTERMSIG(status), SIGKILL);
    const std::string out = folder / "new.bin";
    EXPECT_FALSE(base::FileExists(out));
    // The leftover shows that the kill came during writing. It stays in place on purpose, so the
    // next Apply has to cope with it.
    EXPECT_TRUE(base::FileExists(out + PatchApplier::TEMPORARY_SUFFIX));
    auto error = PatchApplier::Apply({folder / "old.bin", 0, int64_t(pair.oldBytes.size())},
                                     folder / "p.patch", out, TargetOf(pair.newBytes), {});
    ASSERT_FALSE(error) << *error;
    EXPECT_EQ(base::ReadFile(out), pair.newBytes);
}

}  // namespace

}  // namespace rovane::launcher
