// A server that misbehaves on purpose: a body that never ends, a "ver" or
// "ver.sig" that never ends, a body longer than its record, a body that comes
// one byte a second, a gzip body served as "ver". Whatever it sends, the
// device's temporary file stays within its bound, the user is told (or the
// update completes with the right content), and the device's files stay as
// they were.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>

#include "base/files.h"
#include "engine/scene/scene_object.h"
#include "launcher/downloader.h"
#include "launcher/message_box.h"
#include "launcher/updater.h"
#include "tests/launcher/launcher_e2e_fixture.h"
#include "tests/support/fault_server.h"
#include "tests/support/log_search.h"
#include "tools/publish/signing_key.h"

namespace rovane::launcher::test {
namespace {

namespace fs = std::filesystem;
using Fault = rovane::test_support::FaultServer::Fault;

enum class Target { File, Ver, Statement };

struct HostileCase {
    const char* name;
    bool signedMode;
    Target target;
    Fault fault;  // Fault::WrongContent stands for a gzip body in place of "ver"
    // What the run ends with: a dialog whose text starts with this, or, when
    // empty, version 2 installed.
    const char* dialog;
    // A line of the log that says what happened.
    const char* logged;
};

void PrintTo(const HostileCase& hostile, std::ostream* out) {
    *out << hostile.name;
}

// The start of a gzip stream, then bytes that are no version file.
std::string GzipBody() {
    std::string body = "\x1f\x8b\x08\x00\x00\x00\x00\x00\x00\x03";
    body.resize(1 << 20, '\x5a');
    return body;
}

class HostileServerTest : public LauncherE2ETest, public ::testing::WithParamInterface<HostileCase> {
  public:
    void Serve() {
        for (const auto& entry : fs::recursive_directory_iterator(content.serverFolder)) {
            if (!entry.is_regular_file()) continue;
            const std::string path = entry.path().lexically_relative(content.serverFolder).generic_string();
            faults.Put(path, base::ReadFile(entry.path().string()).value_or(""));
        }
        port = faults.Start();
    }

    // The file the bytes of the misbehaving answer are written to.
    std::string Temporary(const HostileCase& hostile, const std::string& file) const {
        switch (hostile.target) {
            case Target::File:
                return TemporaryPath(file);
            case Target::Ver:
                return SavePath() + (hostile.signedMode ? "ver.new.fetch" : "ver.fetch");
            case Target::Statement:
                return SavePath() + "ver.sig.new.fetch";
        }
        return {};
    }

    rovane::test_support::FaultServer faults;
    tools::SigningKey key = tools::SigningKey::Generate();
};

TEST_P(HostileServerTest, EndsBoundedWithTheRightMessageAndTheDeviceAsItWas) {
    const HostileCase& hostile = GetParam();
    rovane::test_support::PublishOptions options;
    if (hostile.signedMode) options.signingKey = &key;
    configure = [this, &hostile](launcher::LauncherSettings& settings) {
        if (hostile.signedMode) settings.trustedKey = key.PublicPem();
        // The floor's default rate over a shorter window: the same verdict
        // in fewer frames.
        settings.slowTime = 5;
    };
    Publish(options);
    Serve();
    const std::string file = content.changed.front();
    const std::string served = hostile.target == Target::File  ? "DLC/Android/" + file
                               : hostile.target == Target::Ver ? std::string("DLC/Android/ver")
                                                               : std::string("DLC/Android/ver.sig");
    if (hostile.fault == Fault::WrongContent) {
        faults.Put(served, GzipBody());
    } else {
        faults.Inject(served, hostile.fault, 1000, 64 * 1024);
    }
    int64_t bound = 0;
    if (hostile.target == Target::File) {
        for (const auto& record : content.published)
            if (record.name == file) bound = record.len;
    } else {
        bound = hostile.target == Target::Ver ? launcher::Updater::MAX_VERSIONS_BYTES
                                              : launcher::Updater::MAX_STATEMENT_BYTES;
    }

    auto launcher = Launch();
    faults.SetClock([&launcher] { return launcher->clock().Now(); });
    const std::string temporary = Temporary(hostile, file);
    int64_t largest = 0;
    const bool ended = launcher->RunUntil([&] {
        largest = std::max(largest, base::FileLength(temporary).value_or(0));
        return launcher->Dialog() != nullptr || launcher->GameSceneLoaded();
    });
    faults.Stop();
    ASSERT_TRUE(ended) << "neither a dialog nor the game";
    std::cout << "[ figures  ] " << hostile.name << ": largest temporary file " << largest << " bytes\n";
    EXPECT_LE(largest, bound);
    EXPECT_TRUE(rovane::test_support::LogHas(log, base::LogLevel::Error, hostile.logged)) << hostile.logged;

    if (std::string(hostile.dialog).empty()) {
        ASSERT_EQ(launcher->Dialog(), nullptr) << launcher->Dialog()->ContentText();
        ASSERT_TRUE(launcher->GameSceneLoaded());
        ExpectDeviceHoldsVersion2();
        return;
    }
    ASSERT_NE(launcher->Dialog(), nullptr);
    EXPECT_EQ(launcher->Dialog()->ContentText().rfind(hostile.dialog, 0), 0u)
        << launcher->Dialog()->ContentText();
    // The content on the device is the shipped one, untouched; the server's
    // record replaced the device's (a fresh device has none) only where it
    // should: unsigned, once it was read.
    EXPECT_TRUE(base::ReadFile(SavePath() + "res") == base::ReadFile(content.shippedFolder + "/res"));
    const bool serverRecordTaken = hostile.target == Target::File && !hostile.signedMode;
    EXPECT_TRUE(base::ReadFile(SavePath() + "ver") ==
                (serverRecordTaken ? base::ReadFile(content.platformFolder + "/ver") : std::nullopt))
        << "the device's ver is " << base::FileLength(SavePath() + "ver").value_or(-1) << " bytes";
    EXPECT_FALSE(fs::exists(temporary) && hostile.target != Target::File) << temporary << " was left";
}

INSTANTIATE_TEST_SUITE_P(
    Faults, HostileServerTest,
    ::testing::Values(HostileCase{"EndlessBody", false, Target::File, Fault::Endless,
                                  "The download keeps failing：", "the server sent more than the file's"},
                      HostileCase{"EndlessBodySigned", true, Target::File, Fault::Endless,
                                  "The download keeps failing：", "the server sent more than the file's"},
                      HostileCase{"LongerBody", false, Target::File, Fault::Overlong, "",
                                  "the server sent more than the file's"},
                      HostileCase{"LongerBodySigned", true, Target::File, Fault::Overlong, "",
                                  "the server sent more than the file's"},
                      HostileCase{"EndlessVer", false, Target::Ver, Fault::Endless,
                                  "Failed to obtain the server version. Procedure：", "is larger than"},
                      HostileCase{"EndlessVerSigned", true, Target::Ver, Fault::Endless,
                                  "Failed to obtain the server version. Procedure：", "is larger than"},
                      HostileCase{"EndlessStatement", true, Target::Statement, Fault::Endless,
                                  "The update was refused：", "is larger than"},
                      HostileCase{"OneByteASecond", false, Target::File, Fault::Trickle,
                                  "The download keeps failing：", "The transfer is too slow"},
                      HostileCase{"OneByteASecondVer", false, Target::Ver, Fault::Trickle,
                                  "Failed to obtain the server version. Procedure：",
                                  "The transfer is too slow"},
                      HostileCase{"GzipVer", false, Target::Ver, Fault::WrongContent,
                                  "Failed to load the version file. Procedure",
                                  "the server's version file cannot be read"}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace rovane::launcher::test
