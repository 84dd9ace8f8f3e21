// A device updating through patches: on version 1, 2 or 3 it fetches the
// patches from what it holds to version 4 instead of the changed files, and
// ends with the server's data file byte for byte. Every patch that cannot be
// used (damaged, missing, changed on the server under a signed statement,
// its base not what the device holds) is dropped and the whole file comes in
// the same run; a cut patch download resumes; a kill while a patch is
// applied leaves a device that the next normal run completes.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <csignal>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <string>

#include "base/files.h"
#include "base/log.h"
#include "formats/delta_index.h"
#include "formats/version_file.h"
#include "launcher/downloader.h"
#include "launcher/message_box.h"
#include "launcher/updater.h"
#include "launcher/vdisk.h"
#include "launcher/versions.h"
#include "tests/support/child_test.h"
#include "tests/support/crc_forgery.h"
#include "tests/support/fault_server.h"
#include "tests/support/launcher_harness.h"
#include "tests/support/log_search.h"
#include "tests/support/test_bytes.h"
#include "tools/publish/delta_publication.h"
#include "tools/publish/publication_signer.h"
#include "tools/publish/signing_key.h"
#include "tools/publish/versions_builder.h"

namespace rovane::launcher {

namespace {

namespace fs = std::filesystem;
using formats::DeltaIndex;
using formats::VFile;
using launcher::VDisk;
using tools::DeltaPublication;
using Fault = rovane::test_support::FaultServer::Fault;
using rovane::test_support::HashText;
using rovane::test_support::PatternBytes;

constexpr const char* BUNDLE = "assets/level.bundle";
constexpr const char* PICTURE = "picture.png";
constexpr const char* CHILD_ROOT = "ROVANE_UPDATER_PATCH_ROOT";
constexpr int LATEST = 4;

// The files of version `n`: a bundle edited in a few places in each version,
// a picture replaced by new noise in version 3 (no patch is worth it), a text
// that never changes.
std::map<std::string, std::string> Content(int n) {
    std::string bundle = PatternBytes(400000, 1);
    for (int v = 2; v <= n; ++v) {
        bundle.replace(size_t(v) * 50000, 16, "edit of version " + std::to_string(v));
        bundle.insert(size_t(v) * 30000, PatternBytes(200, uint32_t(40 + v)));
    }
    return {{BUNDLE, bundle}, {PICTURE, PatternBytes(100000, n >= 3 ? 30 : 20)}, {"readme.txt", "the same"}};
}

// Versions 1 to 4 published with patches (K = 3) into `root`/server, and
// what each earlier version left on a device ("ver" and "res") in `root`/vN.
void PublishAll(const std::string& root, const tools::SigningKey* key) {
    const std::string server = root + "/server";
    for (int n = 1; n <= LATEST; ++n) {
        std::vector<std::string> names;
        for (const auto& [name, bytes] : Content(n)) {
            base::CreateDirectories(base::FolderPart(server + "/" + name));
            base::WriteFileAtomic(server + "/" + name, bytes);
            names.push_back(name);
        }
        const DeltaPublication::Options options{DeltaPublication::DEFAULT_DELTAS, {}};
        tools::VersionsBuilder::Build(server, names, n);
        DeltaPublication::WriteIndex(server, DeltaPublication::Make(server, server, options));
        DeltaPublication::Commit(server, options);
        if (key != nullptr) tools::PublicationSigner::Sign(server, *key, std::time(nullptr) + 86400);
        const std::string kept = root + "/v" + std::to_string(n);
        base::CreateDirectories(kept);
        for (const char* file : {"ver", "res"}) fs::copy_file(server + "/" + file, kept + "/" + file);
    }
}

// A launcher run on `device` against the server folder of `root`, served by
// `faults` (started here, after `damage` had its say).
class PatchRun {
  public:
    PatchRun(const std::string& root, const std::string& device, rovane::test_support::FaultServer& faults,
             const std::string& trustedKey, const std::function<void()>& damage = nullptr) {
        const std::string server = root + "/server";
        for (const auto& entry : fs::recursive_directory_iterator(server)) {
            if (!entry.is_regular_file()) continue;
            const std::string path = entry.path().lexically_relative(server).generic_string();
            if (path.rfind("ver.d/history/", 0) == 0 || path.rfind("ver.d/bases/", 0) == 0) continue;
            faults.Put("DLC/Android/" + path, base::ReadFile(entry.path().string()).value_or(""));
        }
        if (damage) damage();
        faults.Start();
        rovane::test_support::LauncherRunOptions options;
        options.baseURL = faults.BaseUrl() + "DLC/";
        options.shippedFolder = root + "/shipped";  // no shipped files
        options.dataFolder = device;
        launcher = std::make_unique<rovane::test_support::LauncherHarness>(options);
        launcher->settings.trustedKey = trustedKey;
        launcher->Start();
        launcher->Frame();
    }
    // Runs until the update is complete (the data file merged); false when
    // a dialog comes first or it never gets there.
    bool Complete() {
        return launcher->RunUntil([&] { return launcher->updater()->completing() || launcher->Dialog(); }) &&
               launcher->updater()->completing();
    }
    std::unique_ptr<rovane::test_support::LauncherHarness> launcher;
};

void PrepareDevice(const std::string& root, const std::string& device, int from) {
    base::CreateDirectories(device + "/DLC");
    base::CreateDirectories(root + "/shipped");
    for (const char* file : {"ver", "res"})
        fs::copy_file(root + "/v" + std::to_string(from) + "/" + file, device + "/DLC/" + file,
                      fs::copy_options::overwrite_existing);
}

// The device's version `from` holds `name` as this record.
VFile HeldRecord(const std::string& root, int from, const std::string& name) {
    VDisk disk;
    EXPECT_TRUE(disk.Load(root + "/v" + std::to_string(from) + "/res"));
    for (const VFile& file : disk.files)
        if (file.name == name) return file;
    return {};
}

// The server-relative path of the patch from version `from`'s `name` to the latest.
std::string PatchPath(const std::string& root, int from, const std::string& name) {
    const DeltaIndex index = *DeltaIndex::ReadFile(root + "/server/" + DeltaIndex::FILE_NAME);
    const std::string bytes = Content(LATEST).at(name);
    const DeltaIndex::Record* record = index.Find(name, int64_t(bytes.size()), HashText(bytes));
    const VFile held = HeldRecord(root, from, name);
    const DeltaIndex::Patch* patch = record ? DeltaIndex::FindPatch(*record, held.len, held.hash) : nullptr;
    return patch ? patch->path : std::string();
}

// What the server's device of version `from` fetches: with the patches, and
// the changed files whole.
struct Bytes {
    int64_t withPatches = 0;
    int64_t whole = 0;
};
Bytes ExpectedBytes(const std::string& root, int from) {
    Bytes bytes;
    for (const auto& [name, content] : Content(LATEST)) {
        const VFile held = HeldRecord(root, from, name);
        if (held.len == int64_t(content.size()) && held.hash == HashText(content)) continue;
        bytes.whole += int64_t(content.size());
        const std::string patch = PatchPath(root, from, name);
        bytes.withPatches += patch.empty() ? int64_t(content.size())
                                           : base::FileLength(root + "/server/" + patch).value_or(-1);
    }
    return bytes;
}

struct PatchCase {
    const char* name;
    int from;
    bool signedMode;
    // Damages what the server or the device holds, given the served path of
    // the bundle's patch and its file in the server folder.
    std::function<void(rovane::test_support::FaultServer&, const std::string& served, const std::string& file,
                       const std::string& device)>
        fault;
    bool bundleWhole;      // the bundle falls back to its whole file
    bool resumed = false;  // the patch comes in two requests, the second a range
    // A warning that says why the patch was not used ("": none expected).
    const char* logged = "";
};

void PrintTo(const PatchCase& c, std::ostream* out) {
    *out << c.name;
}

std::string ServedPatch(const std::string& patch) {
    return "DLC/Android/" + patch;
}

class UpdaterPatchTest : public testing::TestWithParam<PatchCase> {
  protected:
    base::CapturedLog log;
    base::TemporaryFolder root{"updater-patch"};
    tools::SigningKey key = tools::SigningKey::Generate();
};

TEST_P(UpdaterPatchTest, EndsWithTheServersDataFileFetchingPatchesOrTheWholeFile) {
    const PatchCase& c = GetParam();
    PublishAll(root.Path(), c.signedMode ? &key : nullptr);
    const std::string device = root / "device";
    PrepareDevice(root.Path(), device, c.from);
    const std::string patch = PatchPath(root.Path(), c.from, BUNDLE);
    ASSERT_FALSE(patch.empty());
    rovane::test_support::FaultServer faults;
    PatchRun run(root.Path(), device, faults, c.signedMode ? key.PublicPem() : std::string(), [&] {
        if (c.fault) c.fault(faults, ServedPatch(patch), root / ("server/" + patch), device);
    });
    ASSERT_TRUE(run.Complete()) << (run.launcher->Dialog() ? run.launcher->Dialog()->ContentText() : "stuck");
    faults.Stop();

    EXPECT_TRUE(base::ReadFile(device + "/DLC/res") == base::ReadFile(root / "server/res"))
        << "the device's data file is not the server's";
    EXPECT_FALSE(fs::exists(device + "/DLC/ver.d"));
    EXPECT_FALSE(fs::exists(device + "/DLC/" + BUNDLE));
    EXPECT_FALSE(fs::exists(device + "/DLC/" + BUNDLE + ".patching"));
    const auto wholeBundle = faults.RequestsFor(std::string("DLC/Android/") + BUNDLE);
    EXPECT_EQ(!wholeBundle.empty(), c.bundleWhole);
    if (*c.logged) {
        EXPECT_TRUE(rovane::test_support::LogHas(log, base::LogLevel::Warning, c.logged)) << c.logged;
    } else {
        EXPECT_FALSE(rovane::test_support::LogHas(log, base::LogLevel::Warning, "patch"))
            << "a patch was not used";
    }
    // The side file's 404 (a server without patches) is no warning, nor is its fetch an error.
    EXPECT_FALSE(rovane::test_support::LogHas(log, base::LogLevel::Error, DeltaIndex::FILE_NAME));
    const auto patchRequests = faults.RequestsFor(ServedPatch(patch));
    if (c.resumed) {
        ASSERT_EQ(patchRequests.size(), 2u);
        EXPECT_EQ(patchRequests[1].range, std::optional<std::string>("bytes=40-"));
    }
    const Bytes expected = ExpectedBytes(root.Path(), c.from);
    const int64_t shown = run.launcher->downloader()->size;
    std::cout << "[ figures  ] " << c.name << ": " << shown << " bytes fetched, " << expected.whole
              << " without patches\n";
    // Through patches, exactly the patches and the files that have none.
    if (!c.bundleWhole) {
        EXPECT_EQ(shown, expected.withPatches);
    }
    // A fallback adds the whole file to what the patch brought, no more.
    if (c.bundleWhole) {
        EXPECT_GE(shown, expected.whole);
        EXPECT_LE(shown, expected.whole + base::FileLength(root / ("server/" + patch)).value_or(0));
    }
}

using Served = rovane::test_support::FaultServer;
using Path = const std::string&;

INSTANTIATE_TEST_SUITE_P(
    Cases, UpdaterPatchTest,
    testing::Values(PatchCase{"FromVersion1", 1, false, nullptr, false},
                    PatchCase{"FromVersion2", 2, false, nullptr, false},
                    PatchCase{"FromVersion3", 3, false, nullptr, false},
                    PatchCase{"DamagedPatch", 1, false,
                              [](Served& faults, Path served, Path, Path) {
                                  faults.Inject(served, Fault::WrongContent, 100);
                              },
                              true, false, "Download File Hash Excepton"},
                    PatchCase{"MissingPatch", 2, false,
                              [](Served& faults, Path served, Path, Path) {
                                  faults.Inject(served, Fault::NotFound, 100);
                              },
                              true, false, "404"},
                    PatchCase{"CutPatchDownloadResumes", 1, false,
                              [](Served& faults, Path served, Path, Path) {
                                  faults.Inject(served, Fault::CutAfter, 1, 40);
                              },
                              false, true},
                    PatchCase{"StaleLooseFileIsNoBase", 1, false,
                              [](Served&, Path, Path, Path device) {
                                  base::CreateDirectories(device + "/DLC/assets");
                                  base::WriteFileAtomic(device + "/DLC/" + BUNDLE, PatternBytes(400000, 77));
                              },
                              true},
                    PatchCase{"ServerWithoutPatches", 1, false,
                              [](Served& faults, Path, Path, Path) {
                                  faults.Inject("DLC/Android/ver.deltas", Fault::NotFound, 100);
                              },
                              true},
                    PatchCase{"DamagedBaseInTheDataFile", 1, false,
                              [](Served&, Path, Path, Path device) {
                                  VDisk disk;
                                  ASSERT_TRUE(disk.Load(device + "/DLC/res"));
                                  const VFile* record = disk.FindFile(device + "/DLC/" + BUNDLE);
                                  ASSERT_NE(record, nullptr);
                                  std::string bytes = *base::ReadFile(device + "/DLC/res");
                                  bytes[size_t(record->offset + 1000)] ^= 0x11;  // a part every version keeps
                                  base::WriteFileAtomic(device + "/DLC/res", bytes);
                              },
                              true, false, "The patch of assets/level.bundle is not used"},
                    PatchCase{"SignedFromVersion1", 1, true, nullptr, false},
                    PatchCase{"SignedPatchChangedOnTheServerWithItsCrc", 2, true,
                              [](Served& faults, Path served, Path file, Path) {
                                  // Other bytes of the same length and CRC: only the signed SHA-256 tells.
                                  const std::string bytes = *base::ReadFile(file);
                                  const std::string forged = rovane::test_support::ForgeSameCrc(
                                      bytes, 0, bytes.size(), bytes.size() / 2);
                                  ASSERT_NE(forged, bytes);
                                  faults.Put(served, forged);
                              },
                              true, false, "is not the signed file"}),
    [](const auto& info) { return std::string(info.param.name); });

// The base a patch was chosen for (a loose file of version 2 beside a data
// file of version 1) goes while the patch downloads: the patch is not applied
// to what the device holds instead, the whole file comes in the same run.
TEST(UpdaterPatchBaseTest, ABaseThatGoesWhileItsPatchDownloadsBringsTheWholeFile) {
    base::CapturedLog log;
    base::TemporaryFolder root{"updater-patch-base"};
    PublishAll(root.Path(), nullptr);
    const std::string device = root / "device";
    PrepareDevice(root.Path(), device, 1);
    const std::string loose = device + "/DLC/" + BUNDLE;
    base::CreateDirectories(base::FolderPart(loose));
    base::WriteFileAtomic(loose, Content(2).at(BUNDLE));
    const std::string patch = PatchPath(root.Path(), 2, BUNDLE);
    ASSERT_FALSE(patch.empty());
    ASSERT_NE(patch, PatchPath(root.Path(), 1, BUNDLE));

    rovane::test_support::FaultServer faults;
    PatchRun run(root.Path(), device, faults, {},
                 [&] { faults.Inject(ServedPatch(patch), Fault::StallAfter, 1, 10); });
    ASSERT_TRUE(run.launcher->RunUntil([&] { return faults.RequestsFor(ServedPatch(patch)).size() == 1; }));
    base::RemoveAll(loose);
    faults.Release();
    ASSERT_TRUE(run.Complete());
    faults.Stop();
    EXPECT_TRUE(base::ReadFile(device + "/DLC/res") == base::ReadFile(root / "server/res"));
    EXPECT_FALSE(faults.RequestsFor(std::string("DLC/Android/") + BUNDLE).empty());
    EXPECT_TRUE(
        rovane::test_support::LogHas(log, base::LogLevel::Warning, "the device no longer holds its base"));
}

// A child that updates the device of `root` and is killed (SIGKILL) once the
// first piece of the bundle's result is written.
TEST(UpdaterPatchChild, DISABLED_KilledWhileAPatchIsApplied) {
    const char* root = std::getenv(CHILD_ROOT);
    ASSERT_NE(root, nullptr);
    rovane::test_support::FaultServer faults;
    PatchRun run(root, std::string(root) + "/device", faults, {});
    run.launcher->updater()->patches().afterPiece = [](int64_t) { std::raise(SIGKILL); };
    run.Complete();
    std::_Exit(3);  // not killed: the patch was never applied
}

TEST(UpdaterPatchKillTest, AKillWhileAPatchIsAppliedLeavesADeviceThatTheNextRunCompletes) {
    base::TemporaryFolder root{"updater-patch-kill"};
    PublishAll(root.Path(), nullptr);
    const std::string device = root / "device";
    PrepareDevice(root.Path(), device, 1);
    {
        rovane::test_support::ChildTest child("UpdaterPatchChild.DISABLED_KilledWhileAPatchIsApplied",
                                              {{CHILD_ROOT, root.Path()}});
        ASSERT_TRUE(child.started());
        const int status = child.Wait();
        ASSERT_TRUE(WIFSIGNALED(status)) << "exit status " << WEXITSTATUS(status);
        EXPECT_EQ(WTERMSIG(status), SIGKILL);
    }
    // Killed half-way: no loose file of other bytes, the old data file intact.
    EXPECT_FALSE(fs::exists(device + "/DLC/" + BUNDLE));
    EXPECT_TRUE(base::ReadFile(device + "/DLC/res") == base::ReadFile(root / "v1/res"));

    base::CapturedLog log;
    rovane::test_support::FaultServer faults;
    PatchRun run(root.Path(), device, faults, {});
    ASSERT_TRUE(run.Complete());
    faults.Stop();
    EXPECT_TRUE(base::ReadFile(device + "/DLC/res") == base::ReadFile(root / "server/res"));
    EXPECT_FALSE(fs::exists(device + "/DLC/ver.d"));
    EXPECT_FALSE(fs::exists(device + "/DLC/" + BUNDLE + ".patching"));
    // The patch the killed run fetched is used again: the bundle never comes whole.
    EXPECT_TRUE(faults.RequestsFor(std::string("DLC/Android/") + BUNDLE).empty());
    EXPECT_TRUE(faults.RequestsFor(ServedPatch(PatchPath(root.Path(), 1, BUNDLE))).empty());
}

}  // namespace

}  // namespace rovane::launcher
