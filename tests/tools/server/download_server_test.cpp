/*
 * Runs DownloadServer on the loopback address and talks to it as clients do: through httplib for
 * ordinary requests, and through a raw socket where a client is slow, silent or sends a malformed
 * head. The shared fixture serves a small folder and starts the server before each test; the
 * suites for ranges, paths and heads build on it with tables of cases. Tests that need a setting
 * made before Start, or a Start that fails, create a server of their own. Server callbacks run on
 * other threads, so what they record is guarded by a mutex and read after Stop.
 */
#include "tools/server/download_server.h"

#include <gtest/gtest.h>
#include <httplib.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <future>
#include <memory>
#include <mutex>
#include <numeric>
#include <ostream>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "base/files.h"
#include "engine/core/clock.h"
#include "tests/support/nginx_server.h"

namespace rovane::tools {

namespace {

using tools::DownloadServer;

class DownloadServerTest : public ::testing::Test {
  protected:
    // The files must be there before the server starts, because Start refuses a missing folder.
    // "secret" lies beside the served folder, and its text "outside" is what the path tests look
    // for in answers; the link offers a way to it that has no ".." in its path.
    void SetUp() override {
        base::CreateDirectories(folder / "www/sub");
        base::WriteFileAtomic(folder / "www/data", "0123456789");
        base::WriteFileAtomic(folder / "www/sub/inner.txt", "inner");
        base::WriteFileAtomic(folder / "secret", "outside");
        std::filesystem::create_symlink(folder / "secret", folder / "www/link");
        server.Start();
    }

    // Each call uses a new client and so a new connection. An empty range sends no Range header at
    // all. The result is false when no answer came, so callers assert it before they read a
    // status.
    httplib::Result Get(const std::string& path, const std::string& range = "") {
        httplib::Client client("127.0.0.1", server.port());
        httplib::Headers headers;
        if (!range.empty()) headers.emplace("Range", range);
        return client.Get(path.c_str(), headers);
    }

    base::TemporaryFolder folder;
    // Declared after the folder: it is constructed with the folder's path and destroyed first, so
    // the server is gone before its files are deleted. "www" need not exist yet at this point;
    // SetUp creates it.
    DownloadServer server{folder / "www"};
};

struct RangeCase {
    std::string name;
    std::string range;
    int status;
    std::string body;
    std::string contentRange;  // empty: no header expected
};

// Lets the test framework print a case by its name in failure messages instead of dumping the
// bytes of the struct.
std::ostream& operator<<(std::ostream& out, const RangeCase& param) {
    return out << param.name;
}

class DownloadServerRangeTest : public DownloadServerTest, public ::testing::WithParamInterface<RangeCase> {};

TEST_P(DownloadServerRangeTest, AnswersSingleRanges) {
    const auto& param = GetParam();
    auto result = Get("/data", param.range);
    ASSERT_TRUE(result);
    EXPECT_EQ(result->status, param.status);
    EXPECT_EQ(result->body, param.body);
    // An absent header reads as an empty string, so this one comparison also checks that answers
    // without a range carry no Content-Range.
    EXPECT_EQ(result->get_header_value("Content-Range"), param.contentRange);
    // For 416 the table gives just the empty body, and the length header is left unchecked.
    if (param.status != 416) {
        EXPECT_EQ(result->get_header_value("Content-Length"), std::to_string(param.body.size()));
    }
}

// Ranges include both ends, and the file has ten bytes, so the last index is 9. "bytes=2-4" gives
// three bytes; "bytes=-3" starts at 10 - 3 = 7; a suffix of 30 is cut to the whole file and an end
// of 100 to 9. A start of 10 or more, or a suffix of 0, selects nothing and gives 416 with the
// file length. Anything that is not one well-formed byte range is treated as if no range had been
// sent: status 200 and the whole file.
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
                      // A header that is no satisfiable-or-not byte range is ignored.
                      RangeCase{"InvertedIsIgnored", "bytes=5-2", 200, "0123456789", ""},
                      RangeCase{"OtherUnitIsIgnored", "items=0-3", 200, "0123456789", ""},
                      RangeCase{"GarbageIsIgnored", "bytes=x-", 200, "0123456789", ""},
                      RangeCase{"NoDashIsIgnored", "bytes=3", 200, "0123456789", ""},
                      RangeCase{"InvertedAmongSeveralIsIgnored", "bytes=0-1,5-2", 200, "0123456789", ""}),
    [](const auto& info) { return info.param.name; });

struct PathCase {
    std::string name;
    std::string path;
    int status;
};

std::ostream& operator<<(std::ostream& out, const PathCase& param) {
    return out << param.name;
}

class DownloadServerPathTest : public DownloadServerTest, public ::testing::WithParamInterface<PathCase> {};

TEST_P(DownloadServerPathTest, ResolvesOnlyFilesInsideTheFolder) {
    auto result = Get(GetParam().path);
    ASSERT_TRUE(result);
    EXPECT_EQ(result->status, GetParam().status);
    // Checked for each case whatever its status, so no answer may contain the text of the file
    // outside.
    EXPECT_EQ(result->body.find("outside"), std::string::npos);
}

// What does not exist or is a folder gives 404, what leads out of the folder gives 403. "%2e%2e"
// is ".." once decoded, so the check has to work on the decoded path. "/link" contains no ".." at
// all, so looking at the text of the path is not enough; the link's target counts.
INSTANTIATE_TEST_SUITE_P(Paths, DownloadServerPathTest,
                         ::testing::Values(PathCase{"Nested", "/sub/inner.txt", 200},
                                           PathCase{"DoubleSlash", "//sub//inner.txt", 200},
                                           PathCase{"Missing", "/missing", 404},
                                           PathCase{"Folder", "/sub", 404}, PathCase{"Root", "/", 404},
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
    // A range in another unit is ignored for HEAD as for GET, so the length is that of the whole
    // file.
    auto unparsed = client.Head("/data", {{"Range", "items=0-3"}});
    ASSERT_TRUE(unparsed);
    EXPECT_EQ(unparsed->status, 200);
    EXPECT_EQ(unparsed->get_header_value("Content-Length"), "10");
}

// A client that has connected and sends the start of a request slowly (or
// nothing at all), as a phone on a poor network would.
class RawClient {
  public:
    // Connects at once and blocks until that is decided. A constructor cannot use the ASSERT
    // macros, so the outcome is kept in "connected" for the test to check.
    explicit RawClient(int port) : _socket(::socket(AF_INET, SOCK_STREAM, 0)) {
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_port = htons(static_cast<uint16_t>(port));
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        connected = ::connect(_socket, reinterpret_cast<sockaddr*>(&address), sizeof(address)) == 0;
    }
    ~RawClient() { ::close(_socket); }
    // The object owns its descriptor; a copy would close the same number a second time, perhaps
    // after it had been given to another connection.
    RawClient(const RawClient&) = delete;
    RawClient& operator=(const RawClient&) = delete;

    bool Send(const std::string& bytes) {
        // MSG_NOSIGNAL turns writing to a closed connection into an error result; otherwise
        // SIGPIPE would end the test process. A send that takes just part of the bytes counts as
        // failed too.
        return ::send(_socket, bytes.data(), bytes.size(), MSG_NOSIGNAL) ==
               static_cast<ssize_t>(bytes.size());
    }
    // True once the server has closed the connection (nothing was answered).
    bool ClosedByServer() {
        pollfd descriptor{_socket, POLLIN, 0};
        // With a timeout of 0 this looks without waiting; nothing to read means the connection is
        // still open.
        if (::poll(&descriptor, 1, 0) <= 0) return false;
        char byte;
        // An orderly close reads as 0 and a reset as -1. If the server did send something, one
        // byte of it is consumed and the answer is false, so use this only where no answer is
        // expected to be read later.
        return ::recv(_socket, &byte, 1, MSG_DONTWAIT) <= 0;
    }

    // Everything the server sends until it closes (or `within` passes).
    std::string ReadUntilClosed(std::chrono::milliseconds within) {
        std::string received;
        const auto end = std::chrono::steady_clock::now() + within;
        while (std::chrono::steady_clock::now() < end) {
            pollfd descriptor{_socket, POLLIN, 0};
            // Waits in steps of 50 ms, so the deadline is noticed soon after it passes even when
            // the server stays silent.
            if (::poll(&descriptor, 1, 50) <= 0) continue;
            char buffer[4096];
            ssize_t count = ::recv(_socket, buffer, sizeof(buffer), 0);
            if (count <= 0) {
                // Set on an orderly close and on an error alike. It stays false when the time ran
                // out, which is how a test tells a kept connection from a closed one.
                closed = true;
                break;
            }
            received.append(buffer, static_cast<size_t>(count));
        }
        return received;
    }

    bool connected = false;
    bool closed = false;

  private:
    int _socket;
};

TEST_F(DownloadServerTest, SlowAndIdleClientsDoNotHoldBackANormalRequest) {
    std::vector<std::unique_ptr<RawClient>> slow;
    // Clients with an even index send a head that breaks off inside a field name; the odd ones
    // connect and stay silent. Both kinds stay open until the vector is destroyed at the end of
    // the test.
    for (int i = 0; i < 200; ++i) {
        slow.push_back(std::make_unique<RawClient>(server.port()));
        ASSERT_TRUE(slow.back()->connected);
        if (i % 2 == 0) {
            ASSERT_TRUE(slow.back()->Send("GET /data HTTP/1.1\r\nHo"));
        }
    }
    httplib::Client client("127.0.0.1", server.port());
    // With these limits a server that is held up shows as a failed request after about two seconds
    // instead of hanging the test.
    client.set_connection_timeout(std::chrono::seconds(2));
    client.set_read_timeout(std::chrono::seconds(2));
    auto result = client.Get("/data");
    ASSERT_TRUE(result) << "a normal request was not answered within 2 s: "
                        << httplib::to_string(result.error());
    EXPECT_EQ(result->status, 200);
    EXPECT_EQ(result->body, "0123456789");
    // They are all still there: the answer did not wait for them to go.
    for (size_t i = 0; i < slow.size(); i += 2) EXPECT_FALSE(slow[i]->ClosedByServer()) << i;
}

// The version record and its statement must never come from a cache; every
// other file is asked for by its content hash and may be kept for long.
TEST_F(DownloadServerTest, VersionRecordsAreUncachedAndOtherFilesLongLived) {
    // Written while the server is already running, so the files are looked up when asked for, not
    // listed at the start. They lie in a subfolder, so the rule goes by the file name and not by
    // the full path, and the query after "?" plays no part in it.
    base::WriteFileAtomic(folder / "www/sub/ver", "v");
    base::WriteFileAtomic(folder / "www/sub/ver.sig", "s");
    for (const auto& [path, expected] : std::vector<std::pair<std::string, std::string>>{
             {"/sub/ver?t=1", "no-cache"},
             {"/sub/ver.sig", "no-cache"},
             {"/data?crc=0a1b2c3d", "public, max-age=31536000, immutable"},
             {"/sub/inner.txt", "public, max-age=31536000, immutable"}}) {
        auto result = Get(path);
        ASSERT_TRUE(result) << path;
        EXPECT_EQ(result->status, 200) << path;
        EXPECT_EQ(result->get_header_value("Cache-Control"), expected) << path;
    }
}

// More idle connections than the server has serving threads: a new client
// is answered at once all the same (they wait without a thread each).
TEST_F(DownloadServerTest, IdleConnectionsNeverStarveANewClient) {
    // Both ends of every connection live in this process.
    rlimit limit{};
    ASSERT_EQ(::getrlimit(RLIMIT_NOFILE, &limit), 0);
    // A process may raise its soft limit up to the hard one without special rights.
    limit.rlim_cur = limit.rlim_max;
    ::setrlimit(RLIMIT_NOFILE, &limit);
    // Read again because the call before it may have been refused; the count below must rest on
    // the limit in force.
    ASSERT_EQ(::getrlimit(RLIMIT_NOFILE, &limit), 0);
    // Each connection takes two descriptors in this process, and 64 are left for everything else.
    // A limit of 1024 gives (1024 - 64) / 2 = 480 clients; from 2264 on the full 1100 are used.
    const size_t idle = std::min<size_t>(1100, (limit.rlim_cur - 64) / 2);
    std::vector<std::unique_ptr<RawClient>> clients;
    for (size_t i = 0; i < idle; ++i) {
        clients.push_back(std::make_unique<RawClient>(server.port()));
        ASSERT_TRUE(clients.back()->connected) << i;
    }
    httplib::Client client("127.0.0.1", server.port());
    client.set_connection_timeout(std::chrono::seconds(2));
    client.set_read_timeout(std::chrono::seconds(2));
    auto result = client.Get("/data");
    ASSERT_TRUE(result) << "a new client was not answered within 2 s beside " << idle
                        << " idle connections: " << httplib::to_string(result.error());
    EXPECT_EQ(result->body, "0123456789");
}

struct HeadCase {
    std::string name;
    std::string head;  // request line and fields, without the final empty line
};

std::ostream& operator<<(std::ostream& out, const HeadCase& param) {
    return out << param.name;
}

class DownloadServerHeadTest : public DownloadServerTest, public ::testing::WithParamInterface<HeadCase> {};

// Each of these heads is answered with 400 and the connection closed: the
// request sent after it on the same connection is never answered.
TEST_P(DownloadServerHeadTest, IsRejectedWith400AndTheConnectionCloses) {
    RawClient client(server.port());
    ASSERT_TRUE(client.connected);
    // Adds the empty line that ends the head under test, and in the same send a correct second
    // request. If the server took the bytes after the bad head for a new request, it would answer
    // that one.
    ASSERT_TRUE(client.Send(GetParam().head + "\r\n\r\nGET /data HTTP/1.1\r\nHost: x\r\n\r\n"));
    const std::string answer = client.ReadUntilClosed(std::chrono::seconds(5));
    EXPECT_EQ(answer.rfind("HTTP/1.1 400", 0), 0u) << answer;
    // The digits are the content of /data, so finding them means that a request was served in
    // spite of the bad head.
    EXPECT_EQ(answer.find("0123456789"), std::string::npos)
        << "the request after it was answered: " << answer;
    EXPECT_TRUE(client.closed) << "the connection stayed open";
}

// Several cases leave it unclear where the request ends: two lengths, a list of lengths, a length
// beside chunked encoding. 18446744073709551616 is 2 to the power of 64, one more than an unsigned
// 64-bit number holds, and would wrap to 0 if overflow went unnoticed. The others break the form
// of the head: a space before the colon, a folded line, a request line without a version, and no
// Host or two of them, where HTTP/1.1 asks for exactly one.
INSTANTIATE_TEST_SUITE_P(
    Heads, DownloadServerHeadTest,
    ::testing::Values(HeadCase{"TwoContentLengths",
                               "GET /data HTTP/1.1\r\nHost: x\r\nContent-Length: 0\r\nContent-Length: 5"},
                      HeadCase{"ContentLengthList", "GET /data HTTP/1.1\r\nHost: x\r\nContent-Length: 0, 5"},
                      HeadCase{"NegativeLength", "GET /data HTTP/1.1\r\nHost: x\r\nContent-Length: -1"},
                      HeadCase{"TwentyDigitLength",
                               "GET /data HTTP/1.1\r\nHost: x\r\nContent-Length: 18446744073709551616"},
                      HeadCase{"SpaceBeforeColon", "GET /data HTTP/1.1\r\nHost: x\r\nRange : bytes=0-1"},
                      HeadCase{"ObsoleteLineFolding", "GET /data HTTP/1.1\r\nHost: x\r\nX-Note: a\r\n b"},
                      HeadCase{
                          "ChunkedAndLength",
                          "GET /data HTTP/1.1\r\nHost: x\r\nTransfer-Encoding: chunked\r\nContent-Length: 0"},
                      HeadCase{"BadRequestLine", "GET /data"}, HeadCase{"NoHost", "GET /data HTTP/1.1"},
                      HeadCase{"TwoHosts", "GET /data HTTP/1.1\r\nHost: x\r\nHost: y"},
                      // An empty line first: the checks let it through (the RFC allows
                      // ignoring it), httplib answers 400 itself; the connection closes all
                      // the same.
                      HeadCase{"RefusedByTheParser", "\r\nGET /data HTTP/1.1\r\nHost: x"}),
    [](const auto& info) { return info.param.name; });

// Heads the checks let through are served, kept-alive requests one after
// another on a connection.
TEST_F(DownloadServerTest, AcceptableHeadsAreServedOnOneConnection) {
    RawClient client(server.port());
    ASSERT_TRUE(client.connected);
    // Both requests go out in one send, so the server must keep what it has read beyond the first
    // head. The single Content-Length of 0 is valid, unlike the doubled one in the table above.
    // "Connection: close" in the second request ends the connection after its answer, so the read
    // below returns without using up its five seconds.
    ASSERT_TRUE(
        client.Send("GET /data HTTP/1.1\r\nHost: x\r\nContent-Length: 0\r\n\r\n"
                    "GET /sub/inner.txt HTTP/1.1\r\nHost: x\r\nConnection: close\r\n\r\n"));
    const std::string answer = client.ReadUntilClosed(std::chrono::seconds(5));
    EXPECT_EQ(answer.rfind("HTTP/1.1 200", 0), 0u) << answer;
    EXPECT_NE(answer.find("0123456789"), std::string::npos) << answer;
    EXPECT_NE(answer.find("inner"), std::string::npos) << answer;
}

// A client that sends its request a byte at a time keeps the connection only
// as long as the request head may take, though every byte comes well within
// the read timeout.
TEST(DownloadServerHeadLimitTest, ARequestHeadThatNeverEndsIsCutOff) {
    base::TemporaryFolder folder;
    base::WriteFileAtomic(folder / "x", "x");
    DownloadServer server(folder.Path());
    // In seconds, and set before Start. The short limit keeps the test quick.
    server.SetRequestHeadLimit(0.3);
    server.Start();
    RawClient client(server.port());
    ASSERT_TRUE(client.connected);
    const auto start = std::chrono::steady_clock::now();
    // At 20 ms a byte this head would need more than 2000 seconds, so it cannot end by itself
    // before the server's limit; at 0.3 seconds about 15 bytes have been sent.
    const std::string request = "GET /x HTTP/1.1\r\nX-Long: " + std::string(100000, 'a');
    bool closed = false;
    for (size_t i = 0; i < request.size() && !closed; ++i) {
        // Sending fails once the server has dropped the connection, which is an expected way out
        // of the loop; the check after the loop then decides whether it was closed.
        if (!client.Send(request.substr(i, 1))) break;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
        closed = client.ClosedByServer();
        // Keeps the test from running for the full length of the head if the server does not cut
        // it off.
        if (std::chrono::steady_clock::now() - start > std::chrono::seconds(30)) break;
    }
    EXPECT_TRUE(closed || client.ClosedByServer()) << "the server kept a request head that never ended";
    // The connection must not be dropped early either: a client may use the whole time it is
    // given.
    EXPECT_GE(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(300));
}

TEST_F(DownloadServerTest, StreamsALargeFileExactly) {
    // 3 MiB and 17 bytes, so the file does not divide evenly into blocks of a power of two and the
    // last piece sent is a short one.
    std::string large(3 * 1024 * 1024 + 17, '\0');
    // The first term repeats every 256 bytes and the second changes every 512, so the pattern as a
    // whole repeats only after 128 KiB. A block that is lost, doubled or sent out of order is
    // likely to show in the comparison.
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
    // The same probe is made before and after Stop, so the refusal at the end can be put down to
    // Stop.
    EXPECT_TRUE(rovane::test_support::Accepts(server.port()));
    server.Stop();
    EXPECT_FALSE(server.isRunning());
    EXPECT_FALSE(rovane::test_support::Accepts(server.port()));
}

TEST_F(DownloadServerTest, LoggerSeesEachRequest) {
    // The fixture has already started the server; it is stopped so that the logger is in place
    // before it serves again.
    server.Stop();
    std::mutex mutex;
    std::vector<std::string> lines;
    server.SetLogger([&](const std::string& line) {
        // The logger is called on a server thread, while the vector belongs to the test.
        std::lock_guard lock(mutex);
        lines.push_back(line);
    });
    server.Start();
    ASSERT_TRUE(Get("/data", "bytes=3-"));
    server.Stop();  // joins the server threads: the line is written
    // One line for one request: method, path, status and the range asked for. It can be read
    // without the lock because the server's threads have ended.
    EXPECT_EQ(lines, std::vector<std::string>{"GET /data 206 bytes=3-"});
}

// Gives the same bytes for the same size, with neighbouring stretches that differ, so a body that
// starts at the wrong offset does not match.
std::string PatternBytes(size_t size) {
    std::string bytes(size, '\0');
    for (size_t i = 0; i < bytes.size(); ++i) bytes[i] = static_cast<char>((i * 131) ^ (i >> 7));
    return bytes;
}

struct RateCase {
    std::string name;
    int64_t bytesPerSecond;
    std::string range;  // empty: the whole file
    size_t bodyOffset;  // where the expected body starts in the file
    size_t sleeps;      // waits between pieces
    double slept;       // seconds waited in all
};

std::ostream& operator<<(std::ostream& out, const RateCase& param) {
    return out << param.name;
}

class DownloadServerRateTest : public ::testing::TestWithParam<RateCase> {};

// The pace goes through the seams: each wait moves a manual clock on by the
// time asked for, so the test neither sleeps nor depends on how fast it runs.
TEST_P(DownloadServerRateTest, LimitedBodiesArriveExactlyAtThePace) {
    const RateCase& param = GetParam();
    base::TemporaryFolder folder;
    const std::string file = PatternBytes(10000);
    base::WriteFileAtomic(folder / "data", file);

    // Starts at zero and is shared with the server, so its reading at the end is the time the
    // server believes has passed.
    auto clock = std::make_shared<engine::ManualClock>(0.0);
    std::mutex mutex;
    std::vector<double> sleeps;
    DownloadServer server(folder.Path());
    server.SetRateLimit(param.bytesPerSecond, {clock, [&](double seconds) {
                                                   // Called on a server thread. It has to move the
                                                   // clock on, because a wait after which no time had
                                                   // passed would not bring the next piece any closer
                                                   // to being due.
                                                   std::lock_guard lock(mutex);
                                                   sleeps.push_back(seconds);
                                                   clock->Advance(seconds);
                                               }});
    // A negative rate is reported as 0, which means no limit.
    EXPECT_EQ(server.rateLimit(), std::max<int64_t>(0, param.bytesPerSecond));
    server.Start();
    httplib::Client client("127.0.0.1", server.port());
    httplib::Headers headers;
    if (!param.range.empty()) headers.emplace("Range", param.range);
    auto result = client.Get("/data", headers);
    ASSERT_TRUE(result);
    EXPECT_EQ(result->status, param.range.empty() ? 200 : 206);
    // The ranges in the table run to the end of the file, so the expected body is everything from
    // the offset on.
    EXPECT_EQ(result->body, file.substr(param.bodyOffset));
    // Ends the server's threads, so the recorded waits are complete and can be read without the
    // lock.
    server.Stop();

    // One wait fewer than there are pieces. The whole file of 10000 bytes goes in ten pieces with
    // nine waits, 9000 / 16000 = 0.5625 s. From offset 2500 there are 7500 bytes: seven full
    // pieces and one of 500, so seven waits and 0.4375 s. At 16000000 bytes per second a sixteenth
    // of a second allows 1000000 bytes, more than the file, so nothing waits.
    EXPECT_EQ(sleeps.size(), param.sleeps);
    EXPECT_NEAR(std::accumulate(sleeps.begin(), sleeps.end(), 0.0), param.slept, 1e-9);
    EXPECT_NEAR(clock->Now(), param.slept, 1e-9);
}

// At 16,000 bytes per second a body goes in pieces of 1,000 bytes, each due
// 1/16 s after the one before it; the first goes at once.
INSTANTIATE_TEST_SUITE_P(Rates, DownloadServerRateTest,
                         ::testing::Values(RateCase{"Unlimited", 0, "", 0, 0, 0.0},
                                           RateCase{"WholeFile", 16000, "", 0, 9, 9000.0 / 16000},
                                           RateCase{"RangeIsPacedFromItsOwnStart", 16000, "bytes=2500-", 2500,
                                                    7, 7000.0 / 16000},
                                           RateCase{"OnePieceNeedsNoWait", 16000000, "", 0, 0, 0.0},
                                           RateCase{"NegativeMeansNone", -5, "", 0, 0, 0.0}),
                         [](const auto& info) { return info.param.name; });

TEST(DownloadServerRateStopTest, StopBreaksOffAPacedBodyInsteadOfWaitingForIt) {
    base::TemporaryFolder folder;
    base::WriteFileAtomic(folder / "slow", "0123456789");
    DownloadServer server(folder.Path());
    server.SetRateLimit(1);  // one byte a second: the whole body would take nine seconds
    server.Start();

    // Tells the test thread that the body has begun, so that Stop falls in the middle of the
    // transfer and not before it.
    std::promise<void> firstByte;
    std::string received;
    std::thread client([&] {
        httplib::Client http("127.0.0.1", server.port());
        bool first = true;
        http.Get("/slow", [&](const char* data, size_t length) {
            received.append(data, length);
            // Only for the first piece, because setting a promise a second time throws.
            if (first) firstByte.set_value();
            first = false;
            return true;
        });
        // If the request ended without any data the promise is still open, and the test thread
        // would wait for it forever.
        if (first) firstByte.set_value();
    });
    firstByte.get_future().wait();
    server.Stop();
    // The client thread writes "received" without a lock, so it must have ended before the checks
    // below read it.
    client.join();
    EXPECT_FALSE(received.empty());
    // Between one and nine bytes may have arrived, depending on when Stop takes hold; whatever
    // came must be the start of the file.
    EXPECT_LT(received.size(), 10u) << "Stop waited for the whole body";
    EXPECT_EQ(received, std::string("0123456789").substr(0, received.size()));
}

TEST(DownloadServerStartTest, RefusesAMissingFolderAndABusyPort) {
    base::TemporaryFolder folder;
    // Constructing a server for a missing folder is allowed; the refusal comes from Start.
    DownloadServer missing(folder / "absent");
    EXPECT_THROW(missing.Start(), std::runtime_error);

    DownloadServer first(folder.Path());
    // Start returns the port it listens on. The first server stays alive to the end of the test,
    // so the port is still taken when the second one asks for it.
    int port = first.Start();
    DownloadServer second(folder.Path());
    EXPECT_THROW(second.Start("127.0.0.1", port), std::runtime_error);
}

TEST(DownloadServerStartTest, ListensOnAChosenPort) {
    base::TemporaryFolder folder;
    base::WriteFileAtomic(folder / "x", "x");
    int port = rovane::test_support::PickFreePort();
    DownloadServer server(folder.Path());
    // When a port is asked for, Start must use that one and return it, not fall back to another.
    EXPECT_EQ(server.Start("127.0.0.1", port), port);
    httplib::Client client("127.0.0.1", port);
    auto result = client.Get("/x");
    ASSERT_TRUE(result);
    EXPECT_EQ(result->body, "x");
}

}  // namespace

}  // namespace rovane::tools
