#include "launcher/download_server.h"

#include <gtest/gtest.h>
#include <httplib.h>

#include <filesystem>
#include <mutex>
#include <ostream>
#include <vector>
#include <stdexcept>
#include <string>

#include "base/files.h"
#include "tests/support/nginx_server.h"

namespace {

using Rovane::Core::DownloadServer;

class DownloadServerTest : public ::testing::Test {
protected:
    void SetUp() override {
        base::CreateDirectories(folder / "www/sub");
        base::WriteFileAtomic(folder / "www/data", "0123456789");
        base::WriteFileAtomic(folder / "www/sub/inner.txt", "inner");
        // Lies beside the served folder "www", not in it, so its text "outside" in an answer would
        // show that a path got out.
        base::WriteFileAtomic(folder / "secret", "outside");
        // The link's own path is inside the served folder while its target is not, so checking the
        // requested path alone would not be enough to refuse it.
        std::filesystem::create_symlink(folder / "secret", folder / "www/link");
        server.Start();
    }

    // An empty range sends no Range header at all. The result is empty when no answer came, so the
    // tests assert it before they use it.
    httplib::Result Get(const std::string& path, const std::string& range = "") {
        httplib::Client client("127.0.0.1", server.port());
        httplib::Headers headers;
        if (!range.empty()) headers.emplace("Range", range);
        return client.Get(path.c_str(), headers);
    }

    // Must stay declared before server, whose initializer uses it. Members are destroyed in
    // reverse order, so the server goes before its folder is deleted.
    base::TemporaryFolder folder;
    DownloadServer server{folder / "www"};
};

struct RangeCase {
    // Also used as the name of the generated test, so it must be unique and made of letters and
    // digits.
    std::string name;
    std::string range;
    int status;
    std::string body;
    std::string contentRange;  // empty: no header expected
};

std::ostream& operator<<(std::ostream& out, const RangeCase& param) { return out << param.name; }

class DownloadServerRangeTest : public DownloadServerTest, public ::testing::WithParamInterface<RangeCase> {};

TEST_P(DownloadServerRangeTest, AnswersSingleRanges) {
    const auto& param = GetParam();
    auto result = Get("/data", param.range);
    ASSERT_TRUE(result);
    EXPECT_EQ(result->status, param.status);
    EXPECT_EQ(result->body, param.body);
    // A missing header reads as an empty string, so an empty contentRange also checks that the
    // header is absent.
    EXPECT_EQ(result->get_header_value("Content-Range"), param.contentRange);
    if (param.status != 416) EXPECT_EQ(result->get_header_value("Content-Length"), std::to_string(param.body.size()));
}

// The file has ten bytes, numbered 0 to 9, and both ends of a range are included: "bytes=2-4"
// gives three bytes. A suffix counts from the end, so "bytes=-3" starts at 10 - 3 = 7, and one of
// 30 is cut to the whole file. An end of 100 is cut to 9, but a start of 10 lies past the last
// byte and gives 416.
INSTANTIATE_TEST_SUITE_P(
    Ranges, DownloadServerRangeTest,
    ::testing::Values(RangeCase{"None", "", 200, "0123456789", ""},
                      RangeCase{"OpenEnded", "bytes=3-", 206, "3456789", "bytes 3-9/10"},
                      RangeCase{"Closed", "bytes=2-4", 206, "234", "bytes 2-4/10"},
                      RangeCase{"LastByte", "bytes=9-9", 206, "9", "bytes 9-9/10"},
                      RangeCase{"Suffix", "bytes=-3", 206, "789", "bytes 7-9/10"},
                      RangeCase{"SuffixLongerThanFile", "bytes=-30", 206, "0123456789", "bytes 0-9/10"},
                      RangeCase{"EndPastTheFile", "bytes=5-100", 206, "56789", "bytes 5-9/10"},
                      RangeCase{"StartAtTheEnd", "bytes=10-", 416, "", "bytes */10"},
                      RangeCase{"StartPastTheEnd", "bytes=50-60", 416, "", "bytes */10"},
                      RangeCase{"EmptySuffix", "bytes=-0", 416, "", "bytes */10"},
                      RangeCase{"SeveralAreIgnored", "bytes=0-1,3-4", 200, "0123456789", ""},
                      // httplib itself refuses a header it cannot parse.
                      RangeCase{"InvertedIsRefused", "bytes=5-2", 416, "", ""},
                      RangeCase{"OtherUnitIsRefused", "items=0-1", 416, "", ""},
                      RangeCase{"GarbageIsRefused", "bytes=x-", 416, "", ""}),
    [](const auto& info) { return info.param.name; });

struct PathCase {
    std::string name;
    std::string path;
    int status;
};

std::ostream& operator<<(std::ostream& out, const PathCase& param) { return out << param.name; }

class DownloadServerPathTest : public DownloadServerTest, public ::testing::WithParamInterface<PathCase> {};

TEST_P(DownloadServerPathTest, ResolvesOnlyFilesInsideTheFolder) {
    auto result = Get(GetParam().path);
    ASSERT_TRUE(result);
    EXPECT_EQ(result->status, GetParam().status);
    // Checked for each case, so a wrong status is not the only way to notice that the file outside
    // was served.
    EXPECT_EQ(result->body.find("outside"), std::string::npos);
}

// Paths that leave the folder give 403, whether by a plain or an encoded parent segment or by a
// link. A missing file and a folder inside it both give 404.
INSTANTIATE_TEST_SUITE_P(Paths, DownloadServerPathTest,
                         ::testing::Values(PathCase{"Nested", "/sub/inner.txt", 200},
                                           PathCase{"DoubleSlash", "//sub//inner.txt", 200},
                                           PathCase{"Missing", "/missing", 404},
                                           PathCase{"Folder", "/sub", 404},
                                           PathCase{"Root", "/", 404},
                                           PathCase{"ParentSegment", "/sub/../../secret", 403},
                                           PathCase{"EncodedParent", "/%2e%2e/secret", 403},
                                           PathCase{"LinkOutOfTheFolder", "/link", 403}),
                         [](const auto& info) { return info.param.name; });

TEST_F(DownloadServerTest, HeadGivesTheLengthAndNoBody) {
    httplib::Client client("127.0.0.1", server.port());
    auto result = client.Head("/data");
    ASSERT_TRUE(result);
    EXPECT_EQ(result->status, 200);
    EXPECT_EQ(result->get_header_value("Content-Length"), "10");
    EXPECT_EQ(result->get_header_value("Accept-Ranges"), "bytes");
    EXPECT_TRUE(result->body.empty());
}

TEST_F(DownloadServerTest, StreamsALargeFileExactly) {
    // The 17 extra bytes keep the size off any round block size, so the last block sent is a
    // partial one.
    std::string large(3 * 1024 * 1024 + 17, '\0');
    // The product repeats every 256 bytes, and the shifted index changes the pattern every 512:
    // byte 0 is 0 and byte 512 is 1. A block sent twice or out of place by 512 bytes therefore
    // shows.
    for (size_t i = 0; i < large.size(); ++i) large[i] = static_cast<char>((i * 131) ^ (i >> 9));
    base::WriteFileAtomic(folder / "www/large", large);
    auto whole = Get("/large");
    ASSERT_TRUE(whole);
    EXPECT_EQ(whole->body, large);
    auto tail = Get("/large", "bytes=1000000-");
    ASSERT_TRUE(tail);
    EXPECT_EQ(tail->status, 206);
    EXPECT_EQ(tail->body, large.substr(1000000));
}

TEST_F(DownloadServerTest, EphemeralPortIsReportedAndStopEndsServing) {
    EXPECT_GT(server.port(), 0);
    EXPECT_EQ(server.BaseUrl(), "http://127.0.0.1:" + std::to_string(server.port()) + "/");
    EXPECT_TRUE(test_support::Accepts(server.port()));
    server.Stop();
    EXPECT_FALSE(server.isRunning());
    EXPECT_FALSE(test_support::Accepts(server.port()));
}

TEST_F(DownloadServerTest, LoggerSeesEachRequest) {
    // The fixture has already started the server, so it is stopped while the logger is set and
    // then started again.
    server.Stop();
    std::mutex mutex;
    std::vector<std::string> lines;
    // The logger refers to the two locals above, while the server is a member that outlives them,
    // so the server must be stopped before the test returns.
    server.SetLogger([&](const std::string& line) {
        std::lock_guard lock(mutex);
        lines.push_back(line);
    });
    server.Start();
    ASSERT_TRUE(Get("/data", "bytes=3-"));
    server.Stop();  // joins the server threads: the line is written
    EXPECT_EQ(lines, std::vector<std::string>{"GET /data 206 bytes=3-"});
}

TEST(DownloadServerStartTest, RefusesAMissingFolderAndABusyPort) {
    base::TemporaryFolder folder;
    DownloadServer missing(folder / "absent");
    EXPECT_THROW(missing.Start(), std::runtime_error);

    DownloadServer first(folder.Path());
    // The first server stays alive and holds the port while the second one tries to take it.
    int port = first.Start();
    DownloadServer second(folder.Path());
    EXPECT_THROW(second.Start("127.0.0.1", port), std::runtime_error);
}

TEST(DownloadServerStartTest, ListensOnAChosenPort) {
    base::TemporaryFolder folder;
    base::WriteFileAtomic(folder / "x", "x");
    int port = test_support::PickFreePort();
    DownloadServer server(folder.Path());
    // Start returns the port it listens on, which for a chosen port must be that same one.
    EXPECT_EQ(server.Start("127.0.0.1", port), port);
    httplib::Client client("127.0.0.1", port);
    auto result = client.Get("/x");
    ASSERT_TRUE(result);
    EXPECT_EQ(result->body, "x");
}

}  // namespace
