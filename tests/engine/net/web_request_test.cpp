#include "engine/net/web_request.h"

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <memory>
#include <ostream>
#include <string>
#include <thread>
#include <vector>

#include "base/files.h"
#include "base/format.h"
#include "base/log.h"
#include "engine/core/engine.h"
#include "engine/net/download_handler_file.h"
#include "engine/net/web_request_async_operation.h"
#include "engine/net/web_requests.h"
#include "tests/support/fault_server.h"
#include "tests/support/nginx_server.h"
#include "tests/support/test_bytes.h"
#include "tests/support/web_pump.h"
#include "tools/server/download_server.h"

namespace rovane::engine {

namespace {

using engine::WebRequest;
using rovane::test_support::FaultServer;
using rovane::test_support::PumpUntil;

// Records every receiver call; can refuse a piece, throw, or abort its own
// request when a piece arrives.
class RecordingHandler : public engine::DownloadHandler {
  public:
    // What ReceiveData() does once it has noted the piece. GetErrorMessage() looks at it too.
    enum class OnPiece { Accept, Refuse, Throw, AbortRequest };

    // Notes first and acts afterwards, so pieces and body also include a piece that is then
    // refused, thrown on or aborted. The tests that expect exactly one piece after a refusal or an
    // abort rely on this order.
    bool ReceiveData(const uint8_t* data, int dataLength) override {
        ++pieces;
        body.append(reinterpret_cast<const char*>(data), static_cast<size_t>(dataLength));
        // Send() sets the pointer; a handler built by hand may leave it null, and then no errors
        // are noted.
        if (request) errorsSeen.push_back(request->error());
        switch (onPiece) {
            case OnPiece::Accept:
                return true;
            case OnPiece::Refuse:
                return false;
            case OnPiece::Throw:
                throw std::runtime_error("disk on fire");
            case OnPiece::AbortRequest:
                // Runs while the request is in the middle of delivering this piece. This mode
                // needs the request pointer, so a test must set it before sending.
                request->Abort();
                return true;
        }
        // Each case above returns or throws, so this is reached only for a value outside the enum.
        return true;
    }
    void ReceiveContentLength(int64_t contentLength) override {
        lengths.push_back(contentLength);
        // Written anew by each call, so it describes the last length reported: true if body bytes
        // had already come in by then.
        bodyBeforeLength = !body.empty();
    }
    void CompleteContent() override { ++completions; }
    // A refused request takes this text as its error. In the other modes it is empty.
    std::string GetErrorMessage() override { return onPiece == OnPiece::Refuse ? "no room left" : ""; }

    OnPiece onPiece = OnPiece::Accept;
    // Not owned. The request holds its handler through a shared pointer, so a shared pointer back
    // would form a cycle and keep both alive.
    WebRequest* request = nullptr;
    std::string body;
    int pieces = 0;
    int completions = 0;
    bool bodyBeforeLength = false;
    std::vector<int64_t> lengths;
    // The request's error as it stood at each piece, which shows whether the error was already set
    // while the body was still arriving.
    std::vector<std::string> errorsSeen;
};

// Equal arguments must give equal bytes: the engine test calls this twice with the same size and
// compares the two.
std::string Pattern(size_t size, unsigned seed = 7) {
    return rovane::test_support::PatternBytes(size, seed);
}

// Keeps the three parts alive together. The handler points at the request without owning it, so a
// handler in use should not be separated from its request.
struct Fetch {
    std::shared_ptr<WebRequest> request;
    std::shared_ptr<RecordingHandler> handler;
    std::shared_ptr<engine::AsyncOperation> operation;
};

// Attaches a new handler before it sends, so the handler is in place when the first byte arrives.
// The request is moved into the result; a caller that needs it afterwards passes a copy of its
// shared pointer, as the range tests do.
Fetch Send(std::shared_ptr<WebRequest> request, engine::WebRequests& system) {
    Fetch fetch{std::move(request), std::make_shared<RecordingHandler>(), nullptr};
    // The parameter is empty after the move above, so the address has to come from fetch.request.
    fetch.handler->request = fetch.request.get();
    fetch.request->SetDownloadHandler(fetch.handler);
    fetch.operation = fetch.request->SendWebRequest(system);
    return fetch;
}

// The same folder served by our development server and by nginx: the client
// must behave the same against both.
class WebRequestServersTest : public ::testing::TestWithParam<std::string> {
  protected:
    void SetUp() override {
        base::WriteFileAtomic(folder / "data.bin", content);
        base::WriteFileAtomic(folder / "empty.bin", "");
        // The parameter has to match this text exactly; any other value selects the development
        // server.
        if (GetParam() == "nginx") {
            nginx = std::make_unique<rovane::test_support::NginxServer>(folder.Path());
            nginx->Start();
            baseUrl = nginx->BaseUrl();
        } else {
            server = std::make_unique<tools::DownloadServer>(folder.Path());
            server->Start();
            baseUrl = server->BaseUrl();
        }
    }

    // Declared before the servers and the request system. Members are destroyed in reverse order,
    // so the requests go first, then the server, and the folder it serves goes last.
    base::TemporaryFolder folder;
    // The range and HEAD tests repeat this size as 300000, and its last offset as 299999, so the
    // numbers have to change together.
    std::string content = Pattern(300000);
    // SetUp() fills one of these two pointers and leaves the other null.
    std::unique_ptr<rovane::test_support::NginxServer> nginx;
    std::unique_ptr<tools::DownloadServer> server;
    std::string baseUrl;
    engine::WebRequests requests;
};

TEST_P(WebRequestServersTest, GetStreamsTheBodyInOrderAndCompletesOnce) {
    auto fetch = Send(WebRequest::Get(baseUrl + "data.bin"), requests);
    int completedCallbacks = 0;
    // Added after the send but before the first pump. The callback must still run, and exactly
    // once.
    fetch.operation->AddCompleted([&](engine::AsyncOperation&) { ++completedCallbacks; });
    ASSERT_TRUE(PumpUntil(requests, [&] { return fetch.request->isDone(); }));
    EXPECT_EQ(fetch.request->error(), "");
    EXPECT_EQ(fetch.request->result(), WebRequest::Result::Success);
    EXPECT_EQ(fetch.request->responseCode(), 200);
    EXPECT_EQ(fetch.handler->body, content);
    EXPECT_EQ(fetch.request->downloadedBytes(), content.size());
    // The vector holds one entry: the length is reported a single time, however many pieces the
    // body comes in.
    EXPECT_EQ(fetch.handler->lengths, std::vector<int64_t>{static_cast<int64_t>(content.size())});
    EXPECT_FALSE(fetch.handler->bodyBeforeLength);
    EXPECT_EQ(fetch.handler->completions, 1);
    EXPECT_TRUE(fetch.operation->IsDone());
    EXPECT_FLOAT_EQ(fetch.operation->Progress(), 1.0f);
    EXPECT_EQ(completedCallbacks, 1);
    // A finished request must also have left the system's count of active ones.
    EXPECT_EQ(requests.activeCount(), 0u);
}

TEST_P(WebRequestServersTest, RangeHeaderFetchesTheRest) {
    auto request = WebRequest::Get(baseUrl + "data.bin");
    // Asks for everything from offset 100000 on, which leaves 300000 - 100000 = 200000 bytes. The
    // reported length and downloadedBytes() both describe this part and not the whole file.
    request->SetRequestHeader("Range", "bytes=100000-");
    auto fetch = Send(request, requests);
    ASSERT_TRUE(PumpUntil(requests, [&] { return fetch.request->isDone(); }));
    EXPECT_EQ(fetch.request->error(), "");
    EXPECT_EQ(fetch.request->responseCode(), 206);
    // nginx writes this header as Content-Range, so the lookup succeeds only if the case of the
    // letters does not matter.
    EXPECT_EQ(fetch.request->GetResponseHeader("content-range"), "bytes 100000-299999/300000");
    EXPECT_EQ(fetch.handler->body, content.substr(100000));
    EXPECT_EQ(fetch.request->downloadedBytes(), 200000u);
    EXPECT_EQ(fetch.handler->lengths, std::vector<int64_t>{200000});
}

TEST_P(WebRequestServersTest, MissingFileIsAnErrorVisibleWhileTheBodyArrives) {
    auto fetch = Send(WebRequest::Get(baseUrl + "nothing-here.bin"), requests);
    ASSERT_TRUE(PumpUntil(requests, [&] { return fetch.request->isDone(); }));
    EXPECT_EQ(fetch.request->error(), "HTTP/1.1 404 Not Found");
    EXPECT_EQ(fetch.request->responseCode(), 404);
    EXPECT_EQ(fetch.request->result(), WebRequest::Result::ProtocolError);
    // A 404 is still a finished HTTP exchange. The handler hears the end once, and the result is a
    // protocol error rather than a connection error.
    EXPECT_EQ(fetch.handler->completions, 1);
    // The error has to be set from the status line before the first piece of the error page is
    // handed over. Otherwise a handler could take that page for the content of the file.
    for (const auto& seen : fetch.handler->errorsSeen) EXPECT_EQ(seen, "HTTP/1.1 404 Not Found");
}

TEST_P(WebRequestServersTest, HeadReportsTheLengthWithoutABody) {
    auto fetch = Send(WebRequest::Head(baseUrl + "data.bin"), requests);
    ASSERT_TRUE(PumpUntil(requests, [&] { return fetch.request->isDone(); }));
    EXPECT_EQ(fetch.request->error(), "");
    EXPECT_EQ(fetch.request->responseCode(), 200);
    EXPECT_EQ(fetch.handler->pieces, 0);
    // The answer to a HEAD request names the length a GET would have. The handler learns it
    // although no byte follows and downloadedBytes() stays at 0.
    EXPECT_EQ(fetch.handler->lengths, std::vector<int64_t>{300000});
    EXPECT_EQ(fetch.request->downloadedBytes(), 0u);
    EXPECT_EQ(fetch.handler->completions, 1);
}

TEST_P(WebRequestServersTest, ManyRequestsAtOnceAllFinish) {
    std::vector<Fetch> fetches;
    for (int i = 0; i < 12; ++i) {
        auto request = WebRequest::Get(baseUrl + "data.bin");
        // Each request starts 1000 bytes after the one before, so bodies that end up at the wrong
        // handler show as a mismatch. Request 3, for example, asks for bytes=3000- and must
        // receive content.substr(3000).
        request->SetRequestHeader("Range", base::Format("bytes={0}-", i * 1000));
        fetches.push_back(Send(request, requests));
    }
    // One system serves the twelve transfers together; the condition holds once the last of them
    // is done, in whatever order they finish.
    ASSERT_TRUE(PumpUntil(requests, [&] {
        for (auto& fetch : fetches) {
            if (!fetch.request->isDone()) return false;
        }
        return true;
    }));
    for (size_t i = 0; i < fetches.size(); ++i) {
        EXPECT_EQ(fetches[i].request->error(), "");
        EXPECT_EQ(fetches[i].handler->body, content.substr(i * 1000)) << i;
    }
}

INSTANTIATE_TEST_SUITE_P(Servers, WebRequestServersTest, ::testing::Values("download_server", "nginx"));

// For tests that need a server which misbehaves on demand or tells what it received. It serves one
// file of 100000 bytes under the name "file", and a test injects its fault before it sends.
class WebRequestFaultTest : public ::testing::Test {
  protected:
    void SetUp() override {
        server.Put("file", content);
        server.Start();
    }
    FaultServer server;
    std::string content = Pattern(100000, 3);
    engine::WebRequests requests;
};

// The client's port identifies its connection, so equal ports mean that the requests shared one.
// Each request is done before the next is sent, which leaves the connection free to be used again.
TEST_F(WebRequestFaultTest, SequentialRequestsReuseOneConnection) {
    for (int i = 0; i < 3; ++i) {
        auto fetch = Send(WebRequest::Get(server.Url("file")), requests);
        ASSERT_TRUE(PumpUntil(requests, [&] { return fetch.request->isDone(); }));
        ASSERT_EQ(fetch.request->error(), "");
    }
    auto seen = server.RequestsFor("file");
    // Has to be an ASSERT, because the lines below index the vector.
    ASSERT_EQ(seen.size(), 3u);
    EXPECT_EQ(seen[0].remotePort, seen[1].remotePort);
    EXPECT_EQ(seen[1].remotePort, seen[2].remotePort);
}

TEST_F(WebRequestFaultTest, ACutTransferEndsWithAnErrorAndReportsTheEnd) {
    // The server breaks off after 40000 of the 100000 bytes. What came before the cut still
    // counts: the handler has those 40000 bytes, downloadedBytes() agrees, and the end is reported
    // once although the transfer failed.
    server.Inject("file", FaultServer::Fault::CutAfter, 1, 40000);
    auto fetch = Send(WebRequest::Get(server.Url("file")), requests);
    ASSERT_TRUE(PumpUntil(requests, [&] { return fetch.request->isDone(); }));
    EXPECT_NE(fetch.request->error(), "");
    EXPECT_EQ(fetch.request->result(), WebRequest::Result::ConnectionError);
    EXPECT_EQ(fetch.handler->body, content.substr(0, 40000));
    EXPECT_EQ(fetch.request->downloadedBytes(), 40000u);
    EXPECT_EQ(fetch.handler->completions, 1);
}

TEST_F(WebRequestFaultTest, ServerErrorCarriesTheStatusLine) {
    server.Inject("file", FaultServer::Fault::ServerError);
    auto fetch = Send(WebRequest::Get(server.Url("file")), requests);
    ASSERT_TRUE(PumpUntil(requests, [&] { return fetch.request->isDone(); }));
    // The whole status line becomes the error, in the same form as for a missing file.
    EXPECT_EQ(fetch.request->error(), "HTTP/1.1 500 Internal Server Error");
    EXPECT_EQ(fetch.request->responseCode(), 500);
}

TEST_F(WebRequestFaultTest, RequestHeadersReachTheServer) {
    auto request = WebRequest::Get(server.Url("file"));
    request->SetRequestHeader("Range", "bytes=10-");
    request->SetRequestHeader("range", "bytes=99990-");  // same header, replaced
    auto fetch = Send(request, requests);
    ASSERT_TRUE(PumpUntil(requests, [&] { return fetch.request->isDone(); }));
    auto seen = server.RequestsFor("file");
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_EQ(seen[0].range, "bytes=99990-");
    // These are the last 10 of the 100000 bytes. With the first value the body would have been
    // 99990 bytes long.
    EXPECT_EQ(fetch.handler->body, content.substr(99990));
}

TEST_F(WebRequestFaultTest, HandlerThatRefusesStopsDeliveryWithItsReason) {
    auto request = WebRequest::Get(server.Url("file"));
    // Put together by hand, so that onPiece is set before the request starts. The handler's
    // request pointer stays null, so errorsSeen stays empty.
    Fetch fetch{request, std::make_shared<RecordingHandler>(), nullptr};
    fetch.handler->onPiece = RecordingHandler::OnPiece::Refuse;
    request->SetDownloadHandler(fetch.handler);
    fetch.operation = request->SendWebRequest(requests);
    ASSERT_TRUE(PumpUntil(requests, [&] { return request->isDone(); }));
    EXPECT_EQ(request->error(), "no room left");
    EXPECT_EQ(request->result(), WebRequest::Result::DataProcessingError);
    // Nothing is delivered after the refusal, yet the handler still hears the end. An abort
    // differs here: it ends without CompleteContent().
    EXPECT_EQ(fetch.handler->pieces, 1);
    EXPECT_EQ(fetch.handler->completions, 1);
}

TEST_F(WebRequestFaultTest, HandlerExceptionBecomesTheErrorAndIsLogged) {
    // Created before the send, so that it is in place when the handler throws.
    base::CapturedLog log;
    auto request = WebRequest::Get(server.Url("file"));
    auto handler = std::make_shared<RecordingHandler>();
    handler->onPiece = RecordingHandler::OnPiece::Throw;
    request->SetDownloadHandler(handler);
    request->SendWebRequest(requests);
    ASSERT_TRUE(PumpUntil(requests, [&] { return request->isDone(); }));
    // The exception must not travel out through the pump, where it would end this test. It is
    // caught, its text gets a prefix and becomes the request's error, and the result is the same
    // as for a refusal.
    EXPECT_EQ(request->error(), "Download handler failed: disk on fire");
    EXPECT_EQ(request->result(), WebRequest::Result::DataProcessingError);
    EXPECT_EQ(handler->pieces, 1);
    EXPECT_TRUE(log.Contains(base::LogLevel::Exception, "disk on fire"));
}

TEST_F(WebRequestFaultTest, AbortFromInsideTheHandlerStopsEverything) {
    auto request = WebRequest::Get(server.Url("file"));
    auto handler = std::make_shared<RecordingHandler>();
    handler->onPiece = RecordingHandler::OnPiece::AbortRequest;
    handler->request = request.get();
    request->SetDownloadHandler(handler);
    auto operation = request->SendWebRequest(requests);
    ASSERT_TRUE(PumpUntil(requests, [&] { return request->isDone(); }));
    EXPECT_EQ(request->error(), WebRequest::ABORTED);
    // An abort counts as a connection error, even when it comes from the handler that was
    // processing the data.
    EXPECT_EQ(request->result(), WebRequest::Result::ConnectionError);
    EXPECT_EQ(handler->pieces, 1);
    EXPECT_EQ(handler->completions, 0);
    EXPECT_TRUE(operation->IsDone());
    // One more poll lets the system finish with a request that was aborted in the middle of a
    // delivery. After it nothing may be active and the handler must not have been given another
    // piece.
    requests.Poll();
    EXPECT_EQ(requests.activeCount(), 0u);
    EXPECT_EQ(handler->pieces, 1);
}

TEST_F(WebRequestFaultTest, DisposeAbortsAndReleasesTheHandler) {
    auto request = WebRequest::Get(server.Url("file"));
    auto handler = std::make_shared<RecordingHandler>();
    request->SetDownloadHandler(handler);
    auto operation = request->SendWebRequest(requests);
    // Comes before any pump, so everything has to happen inside this call: the request and its
    // operation are done, the abort error is set, the handler is let go and the system no longer
    // counts the request.
    request->Dispose();
    EXPECT_TRUE(request->isDone());
    EXPECT_TRUE(operation->IsDone());
    EXPECT_EQ(request->error(), WebRequest::ABORTED);
    // The test's own pointer is the one left; the request has given up its share.
    EXPECT_EQ(handler.use_count(), 1);
    EXPECT_EQ(requests.activeCount(), 0u);
    // A later poll must not reach the handler of a disposed request. Neither counter can be
    // negative, so a sum of 0 means that neither has moved.
    requests.Poll();
    EXPECT_EQ(handler->pieces + handler->completions, 0);
}

TEST_F(WebRequestFaultTest, ARequestSentFromACompletionRuns) {
    auto first = WebRequest::Get(server.Url("file"));
    // Empty until the callback below fills it, which is why the pump's condition tests the pointer
    // first.
    std::shared_ptr<WebRequest> second;
    first->SetDownloadHandler(std::make_shared<RecordingHandler>());
    auto operation = first->SendWebRequest(requests);
    operation->AddCompleted([&](engine::AsyncOperation&) {
        second = WebRequest::Get(server.Url("file"));
        // Sent while the system is still busy finishing the first request, so a send must be
        // possible from inside a callback. The request has no handler; its bytes are counted all
        // the same.
        second->SendWebRequest(requests);
    });
    ASSERT_TRUE(PumpUntil(requests, [&] { return second && second->isDone(); }));
    EXPECT_EQ(second->error(), "");
    EXPECT_EQ(second->downloadedBytes(), content.size());
}

// A transfer is finished when it ends, also while the system waits between
// frames: its handler's end and its completion callbacks run inside Wait(),
// and a request they send runs on in the same wait. No Poll() is needed.
TEST_F(WebRequestFaultTest, TransfersThatEndWhileWaitingAreFinishedThere) {
    // Completion callbacks must run on the thread that calls Wait(), and the last check compares
    // each of them with this id.
    const std::thread::id caller = std::this_thread::get_id();
    std::vector<std::shared_ptr<WebRequest>> chain;
    std::vector<std::shared_ptr<RecordingHandler>> handlers;
    std::vector<std::thread::id> callbackThreads;
    // Sends one request whose completion sends the next. It is a std::function because the lambda
    // calls itself by name, which one declared with auto could not do. The captures are
    // references, so the vectors and sendNext itself must still exist when a callback runs.
    std::function<void()> sendNext = [&] {
        auto request = WebRequest::Get(server.Url("file"));
        auto handler = std::make_shared<RecordingHandler>();
        request->SetDownloadHandler(handler);
        auto operation = request->SendWebRequest(requests);
        operation->AddCompleted([&](engine::AsyncOperation&) {
            callbackThreads.push_back(std::this_thread::get_id());
            // The request that has just finished is already in the chain. The first callback
            // therefore sees a size of 1 and sends the second request; the fifth sees 5 and stops.
            if (chain.size() < 5) sendNext();
        });
        chain.push_back(request);
        handlers.push_back(handler);
    };
    sendNext();
    // At most 3000 waits of 10 ms each, so a chain that stalls fails after about 30 seconds
    // instead of hanging.
    for (int round = 0; round < 3000 && !(chain.size() == 5 && chain.back()->isDone()); ++round)
        requests.Wait(std::chrono::milliseconds(10));
    ASSERT_EQ(chain.size(), 5u);
    for (size_t i = 0; i < chain.size(); ++i) {
        EXPECT_TRUE(chain[i]->isDone()) << i;
        EXPECT_EQ(chain[i]->error(), "") << i;
        EXPECT_EQ(handlers[i]->completions, 1) << i;
        EXPECT_EQ(handlers[i]->body, content) << i;
    }
    ASSERT_EQ(callbackThreads.size(), 5u);
    for (auto thread : callbackThreads) EXPECT_EQ(thread, caller);
}

TEST_F(WebRequestFaultTest, DroppingTheOperationKeepsTheTransferGoing) {
    auto request = WebRequest::Get(server.Url("file"));
    // The returned operation is thrown away at once. The transfer must not depend on the caller
    // keeping it.
    request->SendWebRequest(requests);
    ASSERT_TRUE(PumpUntil(requests, [&] { return request->isDone(); }));
    EXPECT_EQ(request->downloadedBytes(), content.size());
}

TEST(WebRequestTest, RefusedConnectionReportsTheEndWithoutBody) {
    engine::WebRequests requests;
    // With no listener on this port the connection is refused. No status line ever arrives, so the
    // response code stays 0, but the handler still hears the end once.
    int port = rovane::test_support::PickFreePort();
    auto fetch = Send(WebRequest::Get(base::Format("http://127.0.0.1:{0}/x", port)), requests);
    ASSERT_TRUE(PumpUntil(requests, [&] { return fetch.request->isDone(); }));
    EXPECT_NE(fetch.request->error(), "");
    EXPECT_EQ(fetch.request->result(), WebRequest::Result::ConnectionError);
    EXPECT_EQ(fetch.request->responseCode(), 0);
    EXPECT_EQ(fetch.handler->pieces, 0);
    EXPECT_EQ(fetch.handler->completions, 1);
}

TEST(WebRequestTest, SendingTwiceOrWithoutASystemIsRefused) {
    auto request = WebRequest::Get("http://127.0.0.1:1/");
    {
        // This scope destroys the system right after the send. No pump has run, so the request
        // cannot have finished by itself.
        engine::WebRequests requests;
        request->SendWebRequest(requests);
        // Misuse by the caller is thrown as a std::logic_error and not reported through error().
        EXPECT_THROW(request->SendWebRequest(requests), std::logic_error);
    }
    EXPECT_EQ(engine::WebRequests::Current(), nullptr);
    // Without an argument the request goes to the current system, and here there is none.
    EXPECT_THROW(WebRequest::Get("http://127.0.0.1:1/")->SendWebRequest(), std::logic_error);
    EXPECT_TRUE(request->isDone());  // the system went away with the request in flight
}

TEST(WebRequestTest, FirstSystemIsCurrent) {
    engine::WebRequests first;
    // A second system must not take the place of the first while the first is alive.
    engine::WebRequests second;
    EXPECT_EQ(engine::WebRequests::Current(), &first);
}

TEST(WebRequestTest, WakeupEndsAWait) {
    engine::WebRequests requests;
    // The thread is joined before the wait begins, so the wakeup is sent while nobody is waiting.
    // It has to be remembered; if it were lost, the wait below would last an hour.
    std::thread waker([&] { requests.Wakeup(); });
    waker.join();
    requests.Wait(std::chrono::hours(1));  // returns at once: the wakeup is pending
    SUCCEED();
}

struct FileCase {
    // Becomes part of the test's name, so it has to be unique and made of letters and digits.
    std::string name;
    std::string range;  // empty: none
    std::string content;
    std::string expected;
};

// GoogleTest prints parameters with this; without it a failure would show the bytes of the object.
std::ostream& operator<<(std::ostream& out, const FileCase& param) {
    return out << param.name;
}

class FileUrlTest : public ::testing::TestWithParam<FileCase> {};

TEST_P(FileUrlTest, ReadsLocalFilesWithRanges) {
    const auto& param = GetParam();
    base::TemporaryFolder folder;
    base::WriteFileAtomic(folder / "local.bin", param.content);
    engine::WebRequests requests;
    // The / binds tighter than the +, so the path is joined first and gets its prefix afterwards.
    // The other file URLs here are built the same way.
    auto request = WebRequest::Get("file://" + folder / "local.bin");
    // An empty range sends no header at all, which is not the same as a header with an empty
    // value.
    if (!param.range.empty()) request->SetRequestHeader("Range", param.range);
    auto fetch = Send(request, requests);
    ASSERT_TRUE(PumpUntil(requests, [&] { return request->isDone(); }));
    EXPECT_EQ(request->error(), "");
    EXPECT_EQ(fetch.handler->body, param.expected);
    EXPECT_EQ(request->downloadedBytes(), param.expected.size());
    EXPECT_EQ(fetch.handler->completions, 1);
}

// Both ends of a range are included: bytes=2-5 of the ten digits gives the four bytes 2345. An
// open range from 0 on an empty file succeeds with an empty body and is not treated as out of
// range.
INSTANTIATE_TEST_SUITE_P(Cases, FileUrlTest,
                         ::testing::Values(FileCase{"Whole", "", "0123456789", "0123456789"},
                                           FileCase{"FromOffset", "bytes=4-", "0123456789", "456789"},
                                           FileCase{"Closed", "bytes=2-5", "0123456789", "2345"},
                                           FileCase{"EmptyFromZero", "bytes=0-", "", ""}),
                         [](const auto& info) { return info.param.name; });

TEST(WebRequestTest, MissingLocalFileIsAnError) {
    base::TemporaryFolder folder;
    engine::WebRequests requests;
    auto fetch = Send(WebRequest::Get("file://" + folder / "absent.bin"), requests);
    ASSERT_TRUE(PumpUntil(requests, [&] { return fetch.request->isDone(); }));
    // The text is left open, but the handler must still hear the end, as it does for a failed HTTP
    // transfer.
    EXPECT_NE(fetch.request->error(), "");
    EXPECT_EQ(fetch.handler->completions, 1);
}

TEST(DownloadHandlerFileTest, WritesAndAppendsTheBody) {
    base::TemporaryFolder folder;
    base::WriteFileAtomic(folder / "served.bin", "abcdefgh");
    engine::WebRequests requests;
    std::string target = folder / "copy.bin";
    // Its 13 bytes are more than the 8 that are served, so writing over them without emptying the
    // file first would leave a tail that the comparison finds.
    base::WriteFileAtomic(target, "stale content");

    auto whole = WebRequest::Get("file://" + folder / "served.bin");
    auto handler = std::make_shared<engine::DownloadHandlerFile>(target);
    whole->SetDownloadHandler(handler);
    whole->SendWebRequest(requests);
    ASSERT_TRUE(PumpUntil(requests, [&] { return whole->isDone(); }));
    EXPECT_EQ(whole->error(), "");
    EXPECT_EQ(base::ReadFile(target), "abcdefgh");
    EXPECT_TRUE(handler->isComplete());
    EXPECT_FLOAT_EQ(handler->GetProgress(), 1.0f);

    auto rest = WebRequest::Get("file://" + folder / "served.bin");
    rest->SetRequestHeader("Range", "bytes=5-");
    // The second argument makes the handler append. The file already holds abcdefgh, and offset 5
    // of the served file gives fgh, so the result is abcdefghfgh. Starting before the end shows
    // that the bytes are added and not placed at their offset.
    rest->SetDownloadHandler(std::make_shared<engine::DownloadHandlerFile>(target, true));
    rest->SendWebRequest(requests);
    ASSERT_TRUE(PumpUntil(requests, [&] { return rest->isDone(); }));
    EXPECT_EQ(base::ReadFile(target), "abcdefghfgh");
}

TEST(DownloadHandlerFileTest, UnwritableTargetFailsTheRequestNamingTheFile) {
    base::TemporaryFolder folder;
    base::WriteFileAtomic(folder / "served.bin", "abcdefgh");
    engine::WebRequests requests;
    // The folder in this path is not created, so the file cannot be opened. The error may be
    // worded in any way as long as it contains the full path.
    std::string target = folder / "no-such-folder/copy.bin";
    auto request = WebRequest::Get("file://" + folder / "served.bin");
    request->SetDownloadHandler(std::make_shared<engine::DownloadHandlerFile>(target));
    request->SendWebRequest(requests);
    ASSERT_TRUE(PumpUntil(requests, [&] { return request->isDone(); }));
    EXPECT_NE(request->error().find(target), std::string::npos) << request->error();
}

}  // namespace

namespace {

TEST(WebRequestEngineTest, TheRunningEngineOwnsAndServicesTheCurrentSystem) {
    base::TemporaryFolder folder;
    base::WriteFileAtomic(folder / "served.bin", Pattern(50000));
    // Lives outside the engine's scope, so the request outlasts the engine and its system.
    std::shared_ptr<WebRequest> request;
    {
        engine::Engine engine;
        engine::WebRequests* system = engine::WebRequests::Current();
        ASSERT_NE(system, nullptr);
        EXPECT_EQ(engine::WebRequests::Current(), system);
        request = WebRequest::Get("file://" + folder / "served.bin");
        auto handler = std::make_shared<RecordingHandler>();
        request->SetDownloadHandler(handler);
        // Takes no argument, so the request must find the engine's system as the current one.
        request->SendWebRequest();
        // Nothing pumps the requests here but the engine's own frames. The frame limit ends the
        // run if the request never finishes, and the check after it tells the two endings apart.
        engine.Run([&] { return request->isDone() || engine.frameCount() > 600; });
        EXPECT_TRUE(request->isDone());
        EXPECT_EQ(handler->body, Pattern(50000));
        EXPECT_EQ(handler->completions, 1);
    }
    EXPECT_EQ(engine::WebRequests::Current(), nullptr);
}

}  // namespace

}  // namespace rovane::engine
