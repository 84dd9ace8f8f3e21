// A publication hosted as docs/hosting.md says: on nginx with the guide's own
// server block, and behind an nginx cache that keeps everything for an hour
// keyed by the URL (ignoring the origin's headers, as a careless CDN would).
// A device updates through the cache, the next version is published at the
// origin, and the device's next run through the same cache ends on it with
// the exact bytes and no failed check, signed or not.
#include <gtest/gtest.h>
#include <httplib.h>

#include <filesystem>
#include <map>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "base/binary_reader.h"
#include "base/files.h"
#include "base/format.h"
#include "engine/scene/scene_object.h"
#include "launcher/vdisk.h"
#include "launcher/versions.h"
#include "tests/launcher/launcher_e2e_fixture.h"
#include "tests/support/fault_server.h"
#include "tests/support/nginx_server.h"
#include "tools/publish/signing_key.h"

namespace rovane::launcher::test {
namespace {

// The first nginx block of the guide, listening on the test's port and
// serving the test's folder.
std::string GuideServerBlock() {
    const std::string guide =
        base::ReadFile(std::string(ROVANE_SOURCE_DIR) + "/docs/hosting.md").value_or("");
    const size_t start = guide.find("```nginx\n");
    const size_t end = guide.find("```", start + 9);
    if (start == std::string::npos || end == std::string::npos) return {};
    std::string block = guide.substr(start + 9, end - start - 9);
    auto replace = [&block](const std::string& from, const std::string& to) {
        const size_t at = block.find(from);
        if (at == std::string::npos) {
            block.clear();
            return;
        }
        block.replace(at, from.size(), to);
    };
    replace("listen 80;", "listen 127.0.0.1:@PORT@;");
    if (!block.empty()) replace("root /srv/rovane;", "root @ROOT@;");
    return block;
}

// A cache in front of `originPort`: every answer kept for an hour, keyed by
// the whole URL, whatever the origin says about caching.
std::string CacheServerBlock(int originPort) {
    return base::Format(
        "proxy_cache_path @PREFIX@/cache levels=1:2 keys_zone=rovane:10m inactive=1d use_temp_path=off;\n"
        "server {{\n"
        "  listen 127.0.0.1:@PORT@;\n"
        "  location / {{\n"
        "    proxy_pass http://127.0.0.1:{0};\n"
        "    proxy_http_version 1.1;\n"
        "    proxy_set_header Connection \"\";\n"
        "    proxy_cache rovane;\n"
        "    proxy_cache_key $scheme$proxy_host$request_uri;\n"
        "    proxy_cache_valid any 1h;\n"
        "    proxy_ignore_headers Cache-Control Expires Set-Cookie;\n"
        "    add_header X-Cache $upstream_cache_status always;\n"
        "  }}\n"
        "}}\n",
        originPort);
}

// The request targets of an access log in the default format.
std::vector<std::string> Targets(const std::string& accessLog) {
    std::vector<std::string> targets;
    static const std::regex request("\"GET ([^ ]+) HTTP/1\\.1\"");
    std::istringstream lines(accessLog);
    for (std::string line; std::getline(lines, line);) {
        std::smatch match;
        if (std::regex_search(line, match, request)) targets.push_back(match[1]);
    }
    return targets;
}

class HostingTest : public LauncherE2ETest {
  public:
    // The device holds `version` with every file's published bytes.
    void ExpectDeviceHolds(int version) const {
        EXPECT_EQ(launcher::Versions::LoadVersion(SavePath() + "ver"), version);
        launcher::VDisk disk;
        ASSERT_TRUE(disk.Load(SavePath() + "res"));
        EXPECT_EQ(disk.files.size(), content.published.size() - 1);
        for (size_t i = 1; i < content.published.size(); ++i) {
            const auto& record = content.published[i];
            auto stored = disk.GetFile(record.name);
            ASSERT_TRUE(stored.has_value()) << record.name;
            auto reader = base::BinaryReader::OpenFile(SavePath() + "res");
            reader.Seek(stored->offset);
            std::string bytes(static_cast<size_t>(stored->len), '\0');
            reader.ReadBytes(bytes.data(), bytes.size());
            EXPECT_TRUE(bytes == rovane::test_support::PublishedBytes(content, record.name)) << record.name;
        }
    }
    void ExpectNoFailedCheck() const {
        for (const char* failure : {"Download File Hash Excepton", "Download file length exception",
                                    "Download Error", "refused", "Refused"}) {
            for (auto level : {base::LogLevel::Error, base::LogLevel::Warning, base::LogLevel::Info})
                for (const auto& line : log.Lines(level))
                    EXPECT_EQ(line.find(failure), std::string::npos) << line;
        }
    }

    tools::SigningKey key = tools::SigningKey::Generate();
};

TEST_F(HostingTest, TheGuidesNginxConfigServesAPublicationTheLauncherUpdatesFrom) {
    const std::string block = GuideServerBlock();
    ASSERT_FALSE(block.empty())
        << "docs/hosting.md has no nginx block with 'listen 80;' and 'root /srv/rovane;'";
    Publish();
    rovane::test_support::NginxServer origin(content.serverFolder, block);
    port = origin.Start();

    httplib::Client client("127.0.0.1", port);
    auto ver = client.Get("/DLC/Android/ver?t=1");
    ASSERT_TRUE(ver);
    EXPECT_EQ(ver->status, 200);
    EXPECT_EQ(ver->get_header_value("Cache-Control"), "no-cache");
    const auto& bundle = content.published.back();
    auto file =
        client.Get(("/DLC/Android/" + bundle.name + "?crc=" + bundle.hash).c_str(), {{"Range", "bytes=3-"}});
    ASSERT_TRUE(file);
    EXPECT_EQ(file->status, 206);
    EXPECT_EQ(file->get_header_value("Cache-Control"), "public, max-age=31536000, immutable");
    EXPECT_TRUE(file->body == rovane::test_support::PublishedBytes(content, bundle.name).substr(3));

    auto launcher = Launch();
    RunToGame(*launcher);
    ExpectDeviceHoldsVersion2();
    ExpectNoFailedCheck();
}

// The request forms the guide gives, as a server sees them: each file with
// its record's CRC, "ver" and "ver.sig" each with a query of its own and
// "Cache-Control: no-cache".
TEST_F(HostingTest, TheLauncherAsksInTheCacheSafeForms) {
    rovane::test_support::PublishOptions options;
    options.signingKey = &key;
    configure = [this](launcher::LauncherSettings& settings) { settings.trustedKey = key.PublicPem(); };
    Publish(options);
    rovane::test_support::FaultServer server;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(content.serverFolder)) {
        if (!entry.is_regular_file()) continue;
        server.Put(entry.path().lexically_relative(content.serverFolder).generic_string(),
                   base::ReadFile(entry.path().string()).value_or(""));
    }
    port = server.Start();
    auto launcher = Launch();
    RunToGame(*launcher);
    ExpectDeviceHoldsVersion2();

    std::map<std::string, std::string> hashes;
    for (const auto& record : content.published) hashes["DLC/Android/" + record.name] = record.hash;
    std::vector<std::string> versionQueries;
    for (const auto& seen : server.Requests()) {
        if (seen.path == "DLC/Android/ver" || seen.path == "DLC/Android/ver.sig") {
            EXPECT_TRUE(std::regex_match(seen.query, std::regex("t=[0-9]+")))
                << seen.path << "?" << seen.query;
            EXPECT_EQ(seen.cacheControl.value_or("none"), "no-cache") << seen.path;
            versionQueries.push_back(seen.query);
            continue;
        }
        ASSERT_TRUE(hashes.contains(seen.path)) << seen.path;
        EXPECT_EQ(seen.query, "crc=" + hashes[seen.path]) << seen.path;
    }
    EXPECT_EQ(versionQueries.size(), 2u);
    if (versionQueries.size() == 2) {
        EXPECT_NE(versionQueries[0], versionQueries[1]);
    }
}

class HostingCacheTest : public HostingTest, public ::testing::WithParamInterface<bool> {};

TEST_P(HostingCacheTest, ThroughAnHourLongCacheTheNextVersionArrivesExact) {
    const bool signedMode = GetParam();
    rovane::test_support::PublishOptions options;
    if (signedMode) {
        options.signingKey = &key;
        configure = [this](launcher::LauncherSettings& settings) { settings.trustedKey = key.PublicPem(); };
    }
    Publish(options);
    rovane::test_support::NginxServer origin(content.serverFolder, GuideServerBlock());
    const int originPort = origin.Start();
    base::TemporaryFolder unused("rovane-cache-root");
    rovane::test_support::NginxServer cache(unused.Path(), CacheServerBlock(originPort));
    port = cache.Start();

    {
        auto launcher = Launch();
        RunToGame(*launcher);
        ExpectDeviceHolds(2);
    }
    // The cache keeps what it was asked for: a plain URL stays on version 2.
    httplib::Client client("127.0.0.1", port);
    auto plain = client.Get("/DLC/Android/ver");
    ASSERT_TRUE(plain);
    const std::string cachedVer = plain->body;

    rovane::test_support::PublishVersion(content, root / "content", 3, options);
    auto stale = client.Get("/DLC/Android/ver");
    ASSERT_TRUE(stale);
    EXPECT_EQ(stale->get_header_value("X-Cache"), "HIT");
    EXPECT_TRUE(stale->body == cachedVer) << "the cache does not keep answers: the test proves nothing";

    auto launcher = Launch();
    RunToGame(*launcher);
    ExpectDeviceHolds(3);
    EXPECT_NE(engine::SceneObject::Find(rovane::test_support::EditionMarker(3)), nullptr);
    ExpectNoFailedCheck();

    // What the device asked the cache for, in the forms the guide gives.
    const std::regex fresh("/DLC/Android/ver(\\.sig)?\\?t=[0-9]+");
    // The side file of patches is asked for fresh too, when files are to be downloaded.
    const std::regex sideFile("/DLC/Android/ver\\.deltas\\?t=[0-9]+");
    const std::regex record("/DLC/Android/[^?]+\\?crc=[0-9a-f]{8}");
    std::vector<std::string> versionRequests;
    for (const std::string& target : Targets(cache.AccessLog())) {
        if (target == "/DLC/Android/ver") continue;  // the test's own plain requests
        const bool isVersion = std::regex_match(target, fresh);
        EXPECT_TRUE(isVersion || std::regex_match(target, record) || std::regex_match(target, sideFile))
            << target;
        if (isVersion) versionRequests.push_back(target);
    }
    EXPECT_EQ(versionRequests.size(), signedMode ? 4u : 2u);
    for (size_t i = 1; i < versionRequests.size(); ++i)
        for (size_t j = 0; j < i; ++j) EXPECT_NE(versionRequests[i], versionRequests[j]);
}

INSTANTIATE_TEST_SUITE_P(Modes, HostingCacheTest, ::testing::Values(false, true),
                         [](const auto& info) { return std::string(info.param ? "Signed" : "Unsigned"); });

}  // namespace
}  // namespace rovane::launcher::test
