/*
 * Drives Download objects against a local server that can be told to fail, and checks the files,
 * requested ranges, errors, callbacks and log lines they leave. A Download looks at its temporary
 * file, requests the bytes that are missing, checks the whole and moves it to savePath, or leaves
 * it in place when staged. Start only begins a transfer; the WebRequests object must be pumped
 * until it finishes before results are read. Versions::verifyBy is shared by all downloads and
 * chooses between the hash and the size check.
 */
#include "launcher/download.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <filesystem>
#include <functional>
#include <memory>
#include <ostream>
#include <string>

#include "base/files.h"
#include "base/format.h"
#include "base/log.h"
#include "engine/net/web_requests.h"
#include "formats/sha256.h"
#include "formats/utility.h"
#include "launcher/versions.h"
#include "tests/support/crc_forgery.h"
#include "tests/support/fault_server.h"
#include "tests/support/nginx_server.h"
#include "tests/support/test_bytes.h"
#include "tests/support/web_pump.h"
#include "tools/server/download_server.h"

namespace rovane::launcher {

namespace {

using launcher::Download;
using launcher::VerifyBy;
using launcher::Versions;
using rovane::test_support::FaultServer;

std::string Pattern(size_t size, unsigned seed) {
    return rovane::test_support::PatternBytes(size, seed);
}
std::string Hash(const std::string& bytes) {
    return rovane::test_support::HashText(bytes);
}

class DownloadTest : public ::testing::Test {
  protected:
    void SetUp() override {
        Versions::verifyBy = VerifyBy::Hash;
        base::CreateDirectories(save);
        server.Put("a.bin", content);
        server.Start();
    }
    // Some tests switch to the size check. The setting is static, so without this it would carry
    // over into other suites of the same program.
    void TearDown() override { Versions::verifyBy = VerifyBy::Hash; }

    // The id 4 is what the callback adds to completions, so {4} there means one reported success
    // and an empty list means none. The callback refers to the fixture. The name and savePath stay
    // the same whatever URL is given.
    std::shared_ptr<Download> Make(const std::string& url, const std::string& hash, int64_t len) {
        auto download = std::make_shared<Download>();
        download->id = 4;
        download->url = url;
        download->name = "a.bin";
        download->savePath = save + "/a.bin";
        download->hash = hash;
        download->len = len;
        download->completed = [this](Download& done) { completions.push_back(done.id); };
        return download;
    }
    std::shared_ptr<Download> Make() { return Make(server.Url("a.bin"), Hash(content), content.size()); }

    // Expects a started download and returns once it has finished, whether it succeeded or failed;
    // the caller then looks at error. Running out of time fails the test here.
    void Run(Download& download) {
        ASSERT_TRUE(rovane::test_support::PumpUntil(requests, [&] { return download.finished(); }));
    }
    // Holds no value when the file is missing, so SavedIs is false for a missing file as well as
    // for other content.
    std::optional<std::string> Saved() const { return base::ReadFile(save + "/a.bin"); }
    // Compared without printing the bytes on failure.
    bool SavedIs(const std::string& expected) const { return Saved() == expected; }
    // The index counts the requests for a.bin from 0. A request without a Range header gives no
    // value, while a request that was not made gives a text that matches no expected range, so the
    // two cannot be confused.
    std::optional<std::string> RangeOfRequest(size_t index) const {
        auto seen = server.RequestsFor("a.bin");
        return index < seen.size() ? seen[index].range : std::optional<std::string>("<no request>");
    }

    base::CapturedLog log;
    base::TemporaryFolder folder;
    std::string save = folder / "DLC";
    // The transfers are cut, stalled or resumed at positions such as 40000 or 60000, so this size
    // has to stay above them.
    std::string content = Pattern(150000, 11);
    FaultServer server;
    // No Download is given this object, yet pumping it is what moves their transfers on. It is
    // declared after folder and server and so is destroyed before them.
    engine::WebRequests requests;
    std::vector<int32_t> completions;
};

TEST_F(DownloadTest, FetchesIntoTheHashNamedTemporaryFileAndMovesItIntoPlace) {
    auto download = Make();
    EXPECT_EQ(download->tempPath(), save + "/" + Hash(content));
    download->Start();
    // The temporary file exists as soon as Start returns, before any request has been pumped.
    EXPECT_TRUE(base::FileExists(download->tempPath()));
    Run(*download);
    EXPECT_EQ(download->error, "");
    EXPECT_TRUE(SavedIs(content));
    EXPECT_FALSE(base::FileExists(download->tempPath()));
    EXPECT_EQ(completions, std::vector<int32_t>{4});
    EXPECT_FALSE(download->completed);  // reported once, then cleared
    EXPECT_EQ(download->position, static_cast<int64_t>(content.size()));
    // Even a download from the beginning sends a Range header, starting at 0.
    EXPECT_EQ(RangeOfRequest(0), "bytes=0-");

    std::string url = server.Url("a.bin");
    std::string temp = download->tempPath();
    EXPECT_TRUE(log.Contains(base::LogLevel::Info, "Start"));
    EXPECT_TRUE(log.Contains(base::LogLevel::Info, "Start Download：" + url + ", size:0"));
    EXPECT_TRUE(log.Contains(base::LogLevel::Info, "ReceiveContentLength: 150000"));
    EXPECT_TRUE(log.Contains(base::LogLevel::Info, "Complete: a.bin tmp: " + temp));
    EXPECT_TRUE(log.Contains(base::LogLevel::Info, "Delete: " + temp + ", Save:" + save + "/a.bin"));
    EXPECT_TRUE(
        log.Contains(base::LogLevel::Info, "Complete Download：" + url + ", completed Action<Download>"));
    // The bytes may be written in several pieces with a log line for each, so the test adds up the
    // sizes and expects 150000 in total, however the pieces fall.
    int64_t saved = 0;
    for (const auto& line : log.Lines(base::LogLevel::Info)) {
        std::string prefix = "File Saved: a.bin," + temp + " size: ";
        if (line.rfind(prefix, 0) == 0) saved += std::stoll(line.substr(prefix.size()));
    }
    EXPECT_EQ(saved, static_cast<int64_t>(content.size()));
}

// A file that ends in the data file stays where the merge takes it from.
TEST_F(DownloadTest, AStagedFileStaysAtItsTemporaryPathOnceChecked) {
    // A staged download must not touch the file at savePath, so this older one has to be there
    // unchanged at the end.
    base::WriteFileAtomic(save + "/a.bin", "older content");
    auto download = Make();
    download->staged = true;
    download->Start();
    Run(*download);
    EXPECT_EQ(download->error, "");
    EXPECT_EQ(completions, std::vector<int32_t>{4});
    EXPECT_EQ(base::ReadFile(download->tempPath()), content);
    EXPECT_TRUE(SavedIs("older content"));
    EXPECT_FALSE(log.Contains("Delete: " + download->tempPath() + ", Save:" + save + "/a.bin"));
    // A staged file found complete at a later start is checked again, not fetched.
    EXPECT_TRUE(download->Clone()->staged);
    // Has the same hash and so the same temporary path as the first download. It finds the
    // complete file there and reports a second success, while the server still counts one request.
    auto again = Make();
    again->staged = true;
    again->Start();
    Run(*again);
    EXPECT_EQ(again->error, "");
    EXPECT_EQ(completions, (std::vector<int32_t>{4, 4}));
    EXPECT_EQ(server.RequestsFor("a.bin").size(), 1u);
    EXPECT_EQ(base::ReadFile(again->tempPath()), content);
}

// A staged file that fails its check goes like any other.
TEST_F(DownloadTest, AStagedFileThatFailsItsCheckIsDeleted) {
    // The server sends the right bytes, but the expected hash does not match them, so the check
    // fails on a transfer that went well.
    auto download = Make(server.Url("a.bin"), "00000000", content.size());
    download->staged = true;
    download->Start();
    Run(*download);
    EXPECT_EQ(download->error, "Download File Hash Excepton: 00000000");
    EXPECT_FALSE(base::FileExists(download->tempPath()));
    EXPECT_TRUE(completions.empty());
}

TEST_F(DownloadTest, AMissingFolderIsMadeAtTheStart) {
    auto download = Make();
    // Neither of the two folder levels exists yet; Start has to make both.
    download->savePath = save + "/made/later/a.bin";
    download->Start();
    EXPECT_EQ(download->error, "");
    Run(*download);
    EXPECT_EQ(download->error, "");
    EXPECT_EQ(base::ReadFile(save + "/made/later/a.bin"), content);
    EXPECT_EQ(completions.size(), 1u);
}

TEST_F(DownloadTest, ResumesFromWhatTheTemporaryFileHolds) {
    auto download = Make();
    // Start counts the 60000 bytes held here into position at once, and the request asks for
    // "bytes=60000-", the remaining 90000.
    base::WriteFileAtomic(download->tempPath(), content.substr(0, 60000));
    download->Start();
    EXPECT_EQ(download->position, 60000);
    Run(*download);
    EXPECT_EQ(download->error, "");
    EXPECT_EQ(RangeOfRequest(0), "bytes=60000-");
    EXPECT_TRUE(SavedIs(content));
    EXPECT_EQ(completions.size(), 1u);
}

// The bytes a resumed transfer starts from are part of the check: a held
// prefix that differs from the server's file fails it once the rest arrives.
TEST_F(DownloadTest, AWrongHeldPrefixFailsTheCheckAfterResuming) {
    auto download = Make();
    std::string wrong = content.substr(0, 60000);
    // One byte changes and the length does not: 60000 held plus 90000 fetched is still 150000.
    // Only a hash that covers the held bytes can notice it.
    wrong[12345] ^= 0x5A;
    base::WriteFileAtomic(download->tempPath(), wrong);
    download->Start();
    Run(*download);
    EXPECT_EQ(RangeOfRequest(0), "bytes=60000-");
    EXPECT_EQ(download->error, "Download File Hash Excepton: " + Hash(content));
    EXPECT_TRUE(completions.empty());
    EXPECT_FALSE(base::FileExists(download->tempPath()));
    // The temporary file was deleted after the failed check, so this start begins at 0. Had it
    // been kept, the same wrong bytes would have been found again.
    download->Start();
    Run(*download);
    EXPECT_EQ(RangeOfRequest(1), "bytes=0-");
    EXPECT_EQ(download->error, "");
    EXPECT_TRUE(SavedIs(content));
}

TEST_F(DownloadTest, ABrokenConnectionKeepsTheBytesAndTheRestartResumes) {
    // The fault applies to one request and ends it after 40000 bytes, so the second start meets a
    // working server.
    server.Inject("a.bin", FaultServer::Fault::CutAfter, 1, 40000);
    auto download = Make();
    download->Start();
    Run(*download);
    EXPECT_NE(download->error, "");
    EXPECT_TRUE(completions.empty());
    // A broken connection says nothing against the bytes that arrived, so they are kept, unlike
    // after a failed check.
    EXPECT_EQ(base::FileLength(download->tempPath()), 40000);
    EXPECT_TRUE(
        log.Contains(base::LogLevel::Error, "Download Error: " + download->error + ", filename:a.bin"));

    download->Start();
    Run(*download);
    EXPECT_EQ(download->error, "");
    EXPECT_EQ(RangeOfRequest(1), "bytes=40000-");
    EXPECT_TRUE(SavedIs(content));
    EXPECT_EQ(completions.size(), 1u);
}

TEST_F(DownloadTest, AStopKeepsThePartialFileWithoutVerifying) {
    // The server sends 50000 bytes and then holds the request open, which lets the test stop the
    // transfer at a known position.
    server.Inject("a.bin", FaultServer::Fault::StallAfter, 1, 50000);
    auto download = Make();
    download->Start();
    ASSERT_TRUE(rovane::test_support::PumpUntil(requests, [&] { return download->position == 50000; }));
    // Ends the transfer as a stop: there is no error, no check, no move and no callback, and the
    // partial file stays for the next start.
    download->Complete(true);
    server.Release();
    EXPECT_TRUE(download->finished());
    EXPECT_EQ(download->error, "");
    EXPECT_EQ(base::FileLength(download->tempPath()), 50000);
    EXPECT_FALSE(base::FileExists(save + "/a.bin"));
    EXPECT_TRUE(completions.empty());
    EXPECT_FALSE(
        log.Contains(base::LogLevel::Info, "Delete: " + download->tempPath() + ", Save:" + save + "/a.bin"));

    download->Start();
    Run(*download);
    EXPECT_EQ(RangeOfRequest(1), "bytes=50000-");
    EXPECT_TRUE(SavedIs(content));
    EXPECT_EQ(completions.size(), 1u);
}

TEST_F(DownloadTest, AServerThatIgnoresTheRangeGivesALengthErrorThenAWholeDownload) {
    // With the hash check on, the hash message would take the place of the length message this
    // test looks for.
    Versions::verifyBy = VerifyBy::Size;
    server.Inject("a.bin", FaultServer::Fault::IgnoreRange);
    auto download = Make();
    base::WriteFileAtomic(download->tempPath(), content.substr(0, 1000));
    download->Start();
    Run(*download);
    // The server sends all 150000 bytes although 1000 were held, and they are appended to those,
    // which gives 151000.
    EXPECT_EQ(download->error, base::Format("Download file length exception:{0}", content.size() + 1000));
    EXPECT_FALSE(base::FileExists(download->tempPath()));
    EXPECT_TRUE(completions.empty());

    download->Start();
    Run(*download);
    // The overlong file was dropped, so there is nothing to resume from and the second request
    // starts at 0.
    EXPECT_EQ(RangeOfRequest(1), "bytes=0-");
    EXPECT_EQ(download->error, "");
    EXPECT_TRUE(SavedIs(content));
}

TEST_F(DownloadTest, WrongContentFailsTheHashAndIsFetchedAgain) {
    server.Inject("a.bin", FaultServer::Fault::WrongContent);
    auto download = Make();
    download->Start();
    Run(*download);
    EXPECT_EQ(download->error, "Download File Hash Excepton: " + Hash(content));
    EXPECT_FALSE(base::FileExists(download->tempPath()));
    EXPECT_FALSE(base::FileExists(save + "/a.bin"));

    download->Start();
    Run(*download);
    // Starts at 0 and not at 150000: the wrong file already had its full length, and had it been
    // kept, this start would have sent no request.
    EXPECT_EQ(RangeOfRequest(1), "bytes=0-");
    EXPECT_TRUE(SavedIs(content));
    EXPECT_EQ(completions.size(), 1u);
}

TEST_F(DownloadTest, SizeModeAcceptsOtherContentOfTheRightLength) {
    Versions::verifyBy = VerifyBy::Size;
    server.Inject("a.bin", FaultServer::Fault::WrongContent);
    auto download = Make();
    download->Start();
    Run(*download);
    EXPECT_EQ(download->error, "");
    EXPECT_FALSE(SavedIs(content));
    // The size check compares lengths alone, so the saved file has the right length and the wrong
    // bytes.
    EXPECT_EQ(Saved()->size(), content.size());
    EXPECT_EQ(completions.size(), 1u);
}

TEST_F(DownloadTest, UpperCaseHashMatches) {
    std::string upper = Hash(content);
    // The cast to unsigned char is needed because toupper is undefined for negative values other
    // than EOF.
    for (auto& c : upper) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    auto download = Make(server.Url("a.bin"), upper, content.size());
    download->Start();
    Run(*download);
    EXPECT_EQ(download->error, "");
    EXPECT_TRUE(SavedIs(content));
}

struct HttpFailureCase {
    std::string name;
    FaultServer::Fault fault;
    // The whole status line of the answer, which the download reports as its error without any
    // change.
    std::string error;
};

std::ostream& operator<<(std::ostream& out, const HttpFailureCase& param) {
    return out << param.name;
}

class DownloadHttpFailureTest : public DownloadTest, public ::testing::WithParamInterface<HttpFailureCase> {};

TEST_P(DownloadHttpFailureTest, TheStatusIsTheErrorAndThePartialFileIsDropped) {
    server.Inject("a.bin", GetParam().fault);
    auto download = Make();
    // These ten bytes are correct, yet an HTTP error status removes them; a broken connection
    // would have kept them.
    base::WriteFileAtomic(download->tempPath(), content.substr(0, 10));
    download->Start();
    Run(*download);
    EXPECT_EQ(download->error, GetParam().error);
    EXPECT_TRUE(
        log.Contains(base::LogLevel::Error, "Download Error: " + GetParam().error + ", filename:a.bin"));
    EXPECT_FALSE(base::FileExists(download->tempPath()));
    EXPECT_TRUE(completions.empty());
}

INSTANTIATE_TEST_SUITE_P(Statuses, DownloadHttpFailureTest,
                         ::testing::Values(HttpFailureCase{"NotFound", FaultServer::Fault::NotFound,
                                                           "HTTP/1.1 404 Not Found"},
                                           HttpFailureCase{"ServerError", FaultServer::Fault::ServerError,
                                                           "HTTP/1.1 500 Internal Server Error"}),
                         [](const auto& info) { return info.param.name; });

TEST_F(DownloadTest, ACompleteTemporaryFileNeedsNoRequest) {
    auto download = Make();
    base::WriteFileAtomic(download->tempPath(), content);
    download->Start();
    // Nothing is pumped here: with a complete temporary file, Start itself checks it, moves it and
    // reports it before returning.
    EXPECT_TRUE(download->finished());
    EXPECT_EQ(download->error, "");
    EXPECT_TRUE(SavedIs(content));
    EXPECT_EQ(completions.size(), 1u);
    EXPECT_TRUE(server.Requests().empty());
    EXPECT_TRUE(log.Contains(base::LogLevel::Info, base::Format("Complete Download：{0}, size:{1}",
                                                                server.Url("a.bin"), content.size())));
}

TEST_F(DownloadTest, InHashModeTheHashMessageReplacesALengthMessage) {
    server.Inject("a.bin", FaultServer::Fault::IgnoreRange);
    auto download = Make();
    // The result is 1000 + 150000 bytes, so both the length and the hash are wrong, and the error
    // names the hash.
    base::WriteFileAtomic(download->tempPath(), content.substr(0, 1000));
    download->Start();
    Run(*download);
    EXPECT_EQ(download->error, "Download File Hash Excepton: " + Hash(content));
    EXPECT_FALSE(base::FileExists(download->tempPath()));
}

TEST_F(DownloadTest, ATooLongTemporaryFileFailsWithoutARequestAndIsDropped) {
    Versions::verifyBy = VerifyBy::Size;
    auto download = Make();
    // Five bytes too many, so the length in the error is 150005. Start sees this from the file
    // alone and finishes without a request.
    base::WriteFileAtomic(download->tempPath(), content + "extra");
    download->Start();
    EXPECT_TRUE(download->finished());
    EXPECT_EQ(download->error, base::Format("Download file length exception:{0}", content.size() + 5));
    EXPECT_FALSE(base::FileExists(download->tempPath()));
    EXPECT_TRUE(server.Requests().empty());

    // The overlong file is gone by now, so the same object can be started again and fetches
    // everything.
    download->Start();
    Run(*download);
    EXPECT_EQ(RangeOfRequest(0), "bytes=0-");
    EXPECT_TRUE(SavedIs(content));
}

TEST_F(DownloadTest, AnExistingFileIsReplaced) {
    base::WriteFileAtomic(save + "/a.bin", "old version");
    auto download = Make();
    download->Start();
    Run(*download);
    EXPECT_TRUE(SavedIs(content));
}

TEST_F(DownloadTest, StartWhileRunningOnlyLogs) {
    server.Inject("a.bin", FaultServer::Fault::StallAfter, 1, 1000);
    auto download = Make();
    download->Start();
    download->Start();
    // The count is of whole lines: the "Start Download" line also begins with this word but is not
    // counted. Two plain "Start" lines and one "Start Download" line show that the second call
    // stopped early.
    EXPECT_EQ(log.Count("Start"), 2u);
    EXPECT_EQ(log.Count("Start Download：" + server.Url("a.bin") + ", size:0"), 1u);
    download->Complete(true);
    server.Release();
    requests.Poll();
    // The stop may come before the request has reached the server, so none is as acceptable as
    // one; two would mean that the second Start sent its own.
    EXPECT_LE(server.RequestsFor("a.bin").size(), 1u);
}

TEST_F(DownloadTest, RecordsWithTheSameHashShareOneTemporaryFile) {
    auto first = Make();
    auto second = Make();
    second->name = "copy/a.bin";
    second->savePath = save + "/b.bin";
    // The temporary path depends on the folder and the hash, not on the name or the final file.
    // Two such records would write to the same file if they ran at the same time.
    EXPECT_EQ(first->tempPath(), second->tempPath());
}

TEST_F(DownloadTest, AFailedMoveKeepsTheErrorAndDoesNotReportSuccess) {
    // The folder is not empty, so the finished file cannot simply replace it and the move fails.
    base::CreateDirectories(save + "/a.bin/occupied");  // a folder where the file must go
    auto download = Make();
    download->Start();
    Run(*download);
    EXPECT_NE(download->error, "");
    EXPECT_TRUE(log.Contains(base::LogLevel::Error, "Copy Failed: " + download->error));
    EXPECT_TRUE(completions.empty());
    // The callback is cleared only once it has reported a success, so it is still there for the
    // retry below.
    EXPECT_TRUE(download->completed);
    // A failed move keeps the complete and checked file, which saves the next start from fetching
    // it again.
    EXPECT_EQ(base::FileLength(download->tempPath()), static_cast<int64_t>(content.size()));

    base::RemoveAll(save + "/a.bin");
    download->Start();  // the kept file is complete: verified and moved without a request
    EXPECT_EQ(download->error, "");
    EXPECT_TRUE(SavedIs(content));
    EXPECT_EQ(completions.size(), 1u);
    EXPECT_EQ(server.RequestsFor("a.bin").size(), 1u);
}

// Each failure says its kind, so that the manager can tell one that repeats.
TEST_F(DownloadTest, EachFailureSaysItsKind) {
    using launcher::DownloadFailure;
    // Each case sets up its fault through arrange, either on the server or on the download itself,
    // and names the expected kind and whether the temporary file survives. It survives network,
    // disk and move errors, and goes after an HTTP error or a failed check.
    struct Case {
        const char* what;
        std::function<void(Download&)> arrange;
        DownloadFailure kind;
        bool keepsTheTemporaryFile;
    };
    const Case cases[] = {
        {"not found", [&](Download&) { server.Inject("a.bin", FaultServer::Fault::NotFound); },
         DownloadFailure::Server, false},
        {"server error", [&](Download&) { server.Inject("a.bin", FaultServer::Fault::ServerError); },
         DownloadFailure::Server, false},
        {"cut connection", [&](Download&) { server.Inject("a.bin", FaultServer::Fault::CutAfter, 1, 20000); },
         DownloadFailure::Network, true},
        {"other content", [&](Download&) { server.Inject("a.bin", FaultServer::Fault::WrongContent); },
         DownloadFailure::Verification, false},
        {"full disk",
         [](Download& download) {
             // writeFault returns an errno value for each write, with 0 letting it through. This
             // one allows writes until position reaches 30000, so the disk fills in the middle of
             // the file and not at its start.
             download.writeFault = [](const Download& d, size_t) { return d.position >= 30000 ? ENOSPC : 0; };
         },
         DownloadFailure::DiskFull, true},
        {"quota exceeded",
         [](Download& download) { download.writeFault = [](const Download&, size_t) { return EDQUOT; }; },
         DownloadFailure::DiskFull, true},
        {"failing device",
         [](Download& download) { download.writeFault = [](const Download&, size_t) { return EIO; }; },
         DownloadFailure::File, true},
        {"no room for the final file", [&](Download&) { base::CreateDirectories(save + "/a.bin/occupied"); },
         DownloadFailure::File, true},
    };
    for (const Case& c : cases) {
        // Each case needs an empty folder: a temporary file left by an earlier case would be
        // resumed, as the hash and so the path are the same.
        base::RemoveAll(save);
        base::CreateDirectories(save);
        auto download = Make();
        c.arrange(*download);
        download->Start();
        Run(*download);
        EXPECT_NE(download->error, "") << c.what;
        EXPECT_EQ(download->failure, c.kind) << c.what << ": " << download->error;
        EXPECT_EQ(base::FileExists(download->tempPath()), c.keepsTheTemporaryFile) << c.what;
        if (c.kind == DownloadFailure::DiskFull) {
            EXPECT_NE(download->error.find("Cannot write " + download->tempPath()), std::string::npos)
                << download->error;
        }
        EXPECT_TRUE(completions.empty()) << c.what;
        // A fresh start clears the failure.
        server.Inject("a.bin", FaultServer::Fault::NotFound, 0);
        // Removes the kept temporary file and, for the last case, the folder that blocks the final
        // path, so that the second run can succeed.
        base::RemoveAll(save);
        base::CreateDirectories(save);
        download->writeFault = nullptr;
        download->Start();
        EXPECT_EQ(download->failure, DownloadFailure::None) << c.what;
        Run(*download);
        EXPECT_EQ(download->failure, DownloadFailure::None) << c.what << ": " << download->error;
        // The second run reported a success, and the next case expects an empty list after its
        // failure.
        completions.clear();
    }
}

TEST_F(DownloadTest, AMissingTemporaryFileAtVerificationIsAnError) {
    auto download = Make();
    download->Start();
    // Removed after Start has made it and before anything is pumped, so its absence is noticed
    // only when the file is to be checked.
    std::filesystem::remove(download->tempPath());
    Run(*download);
    EXPECT_EQ(download->error, "文件不存在");
    EXPECT_TRUE(log.Contains(base::LogLevel::Error, "File not exist: " + download->tempPath()));
    EXPECT_TRUE(completions.empty());
}

// Each case spoils one of the three values that could lead a write out of the save folder, or
// leaves the name empty, and keeps the others valid.
struct UnsafeCase {
    std::string name;
    std::string recordName;
    std::string savePath;  // relative to the save folder unless absolute
    // When empty, the valid hash from Make stays in place.
    std::string hash;
};

std::ostream& operator<<(std::ostream& out, const UnsafeCase& param) {
    return out << param.name;
}

class DownloadUnsafeTest : public DownloadTest, public ::testing::WithParamInterface<UnsafeCase> {};

TEST_P(DownloadUnsafeTest, IsRefusedAndWritesNothing) {
    const auto& param = GetParam();
    auto download = Make();
    download->name = param.recordName;
    // A relative path is joined to the save folder and an absolute one is used as it is. Reading
    // the first character requires savePath not to be empty.
    download->savePath = param.savePath.front() == '/' ? param.savePath : save + "/" + param.savePath;
    if (!param.hash.empty()) download->hash = param.hash;
    download->Start();
    EXPECT_TRUE(download->finished());
    EXPECT_NE(download->error.find("Refused the download"), std::string::npos) << download->error;
    EXPECT_TRUE(server.Requests().empty());
    EXPECT_TRUE(completions.empty());
    size_t files = 0;
    // Walks the whole temporary folder and not just the save folder below it, so a file written to
    // "../outside" would be counted too.
    for (auto& entry : std::filesystem::recursive_directory_iterator(folder.Path())) {
        if (entry.is_regular_file()) ++files;
    }
    EXPECT_EQ(files, 0u);
}

// The hash is tested along with the paths because it names the temporary file: "../../h" would put
// that file outside the save folder.
INSTANTIATE_TEST_SUITE_P(Targets, DownloadUnsafeTest,
                         ::testing::Values(UnsafeCase{"ParentInName", "../a.bin", "a.bin", ""},
                                           UnsafeCase{"AbsoluteName", "/etc/a.bin", "a.bin", ""},
                                           UnsafeCase{"EmptyName", "", "a.bin", ""},
                                           UnsafeCase{"ParentInSavePath", "a.bin", "../outside/a.bin", ""},
                                           UnsafeCase{"HashWithAFolder", "a.bin", "a.bin", "../../h"},
                                           UnsafeCase{"HashParent", "a.bin", "a.bin", ".."}),
                         [](const auto& info) { return info.param.name; });

TEST_F(DownloadTest, FileUrlsWork) {
    base::WriteFileAtomic(folder / "local.bin", content);
    auto download = Make("file://" + folder / "local.bin", Hash(content), content.size());
    // With 777 bytes held, the transfer has to continue from there for a file URL as well, or the
    // hash check would fail.
    base::WriteFileAtomic(download->tempPath(), content.substr(0, 777));
    download->Start();
    Run(*download);
    EXPECT_EQ(download->error, "");
    EXPECT_TRUE(SavedIs(content));
}

TEST_F(DownloadTest, UpdateCopiesTheRequestBytesAndError) {
    server.Inject("a.bin", FaultServer::Fault::StallAfter, 1, 3000);
    auto download = Make();
    base::WriteFileAtomic(download->tempPath(), content.substr(0, 500));
    download->Start();
    // 500 bytes held plus 3000 sent before the stall make 3500.
    ASSERT_TRUE(rovane::test_support::PumpUntil(requests, [&] { return download->position == 3500; }));
    // Set wrong on purpose, so that 3500 can only come back if Update works it out again.
    download->position = 0;
    download->Update();
    EXPECT_EQ(download->position, 3500);  // what the file held plus this request's bytes
    EXPECT_EQ(download->error, "");
    download->Complete(true);
    server.Release();
    download->position = 7;
    download->Update();  // not running: nothing changes
    EXPECT_EQ(download->position, 7);
}

TEST_F(DownloadTest, CloneCopiesTheRecordDataOnly) {
    auto download = Make();
    download->position = 99;
    download->error = "old";
    // The copy is taken in the middle of a transfer, to show that the running state is not copied
    // with the record.
    download->Start();
    auto copy = download->Clone();
    download->Complete(true);
    EXPECT_EQ(copy->id, 4);
    EXPECT_EQ(copy->hash, download->hash);
    EXPECT_EQ(copy->url, download->url);
    EXPECT_EQ(copy->len, download->len);
    EXPECT_EQ(copy->savePath, download->savePath);
    EXPECT_EQ(copy->name, "a.bin");
    EXPECT_EQ(copy->position, 0);
    EXPECT_EQ(copy->error, "");
    EXPECT_FALSE(copy->finished());
    EXPECT_FALSE(copy->running());
    ASSERT_TRUE(copy->completed);
    // The stop above reported nothing, so the single 4 in completions comes from this call and
    // shows that the copy holds the same callback.
    copy->completed(*copy);
    EXPECT_EQ(completions, std::vector<int32_t>{4});
}

TEST_F(DownloadTest, CloneKeepsEverySettingOfTheRecord) {
    auto download = Make();
    download->writeFault = [](const Download&, size_t) { return ENOSPC; };
    download->sha256 = "abc";
    download->serverPath = "Android/a.bin";
    download->mirror = 2;
    download->bandwidthCap = std::make_shared<engine::BandwidthCap>(1000);
    download->droppable = true;
    download->staged = true;
    download->refused = true;
    download->dropped = true;
    // This and the two flags above are results of a transfer, set by hand so that the copy can be
    // seen to reset them; the values before them are settings and must be kept.
    download->failure = launcher::DownloadFailure::Server;
    auto copy = download->Clone();
    EXPECT_EQ(copy->sha256, "abc");
    EXPECT_EQ(copy->serverPath, "Android/a.bin");
    EXPECT_EQ(copy->mirror, 2u);
    // Compares pointers: the copy shares the same cap object and does not get one of its own.
    EXPECT_EQ(copy->bandwidthCap, download->bandwidthCap);
    EXPECT_TRUE(copy->droppable);
    EXPECT_TRUE(copy->staged);
    // Asserted because calling an empty std::function on the next line would throw.
    ASSERT_TRUE(copy->writeFault);
    EXPECT_EQ(copy->writeFault(*copy, 1), ENOSPC);
    // What the transfer found out starts again.
    EXPECT_FALSE(copy->refused);
    EXPECT_FALSE(copy->dropped);
    EXPECT_EQ(copy->failure, launcher::DownloadFailure::None);
}

TEST_F(DownloadTest, TextProgressAndData) {
    // Never started, so the host in this URL is not contacted. The length of 200 makes position 50
    // a progress of 0.25.
    auto download = Make("http://host/a.bin", "abcdef12", 200);
    EXPECT_EQ(download->ToString(), "http://host/a.bin, size:200, hash:abcdef12");
    download->position = 50;
    EXPECT_FLOAT_EQ(download->GetProgress(), 0.25f);
    EXPECT_FALSE(download->GetData().has_value());
}

TEST(DownloadCopyTest, CopiesThroughTheBufferAndTruncatesTheDestination) {
    base::TemporaryFolder folder;
    std::string source = Pattern(5000, 2);
    base::WriteFileAtomic(folder / "source", source);
    // Longer than the source by 4000 bytes, which would remain at the end if the copy did not
    // truncate the file.
    base::WriteFileAtomic(folder / "dest", std::string(9000, 'x'));
    Download::CopyFileUsingFileStream(folder / "source", folder / "dest");
    EXPECT_EQ(base::ReadFile(folder / "dest"), source);
    Download::CopyFileUsingFileStream(folder / "source", folder / "fresh");
    EXPECT_EQ(base::ReadFile(folder / "fresh"), source);
    EXPECT_THROW(Download::CopyFileUsingFileStream(folder / "absent", folder / "other"), std::system_error);
    // The missing source has to be noticed before the destination is opened, or an empty file
    // would be left behind.
    EXPECT_FALSE(base::FileExists(folder / "other"));
}

// The same record against our development server and nginx, resuming.
class DownloadServersTest : public ::testing::TestWithParam<std::string> {};

TEST_P(DownloadServersTest, ResumesAgainstARealServer) {
    base::CapturedLog log;
    base::TemporaryFolder folder;
    std::string content = Pattern(400000, 5);
    base::CreateDirectories(folder / "www");
    base::CreateDirectories(folder / "DLC");
    base::WriteFileAtomic(folder / "www/b.bin", content);
    // Only the server named by the parameter is made. Both pointers are declared after folder, so
    // the server is destroyed before the files it serves.
    std::unique_ptr<rovane::test_support::NginxServer> nginx;
    std::unique_ptr<tools::DownloadServer> ours;
    std::string baseUrl;
    if (GetParam() == "nginx") {
        nginx = std::make_unique<rovane::test_support::NginxServer>(folder / "www");
        nginx->Start();
        baseUrl = nginx->BaseUrl();
    } else {
        ours = std::make_unique<tools::DownloadServer>(folder / "www");
        ours->Start();
        baseUrl = ours->BaseUrl();
    }
    engine::WebRequests requests;
    auto download = std::make_shared<Download>();
    download->url = baseUrl + "b.bin";
    download->name = "b.bin";
    download->savePath = folder / "DLC/b.bin";
    download->hash = Hash(content);
    download->len = content.size();
    int reported = 0;
    download->completed = [&](Download&) { ++reported; };
    // An odd split point: 123457 bytes are held and 276543 remain, and that remainder is the
    // content length expected in the log.
    base::WriteFileAtomic(download->tempPath(), content.substr(0, 123457));
    download->Start();
    ASSERT_TRUE(rovane::test_support::PumpUntil(requests, [&] { return download->finished(); }));
    EXPECT_EQ(download->error, "");
    EXPECT_TRUE(base::ReadFile(folder / "DLC/b.bin") == content);
    EXPECT_TRUE(log.Contains("ReceiveContentLength: " + std::to_string(content.size() - 123457)));
    EXPECT_EQ(reported, 1);
}

INSTANTIATE_TEST_SUITE_P(Servers, DownloadServersTest, ::testing::Values("download_server", "nginx"));

// The signed digest is checked on the bytes as they arrive, together with
// what a resumed transfer's temporary file held before; a file that passes
// length and CRC-32 but not the digest is refused and deleted.
TEST_F(DownloadTest, ASignedDigestIsCheckedOverTheHeldAndTheArrivingBytes) {
    // Changed near the start, and near the end.
    const std::string forged = rovane::test_support::ForgeSameCrc(content, 0, content.size(), 1000);
    // The cases below split the file at 60000. The first change, at 1000, falls into the held part
    // and this one, at 100000, into the served part, so each can be combined with real bytes for
    // the rest.
    const std::string forgedTail = rovane::test_support::ForgeSameCrc(content, 0, content.size(), 100000);
    // A condition of the test: if the forged contents had another hash, that check would refuse
    // them and the digest would not be tested.
    ASSERT_EQ(Hash(forged), Hash(content));
    ASSERT_EQ(Hash(forgedTail), Hash(content));
    struct Case {
        const char* what;
        std::string held;    // in the temporary file before the start
        std::string served;  // what the server has
        bool refused;
    };
    // A held file that is already complete needs no transfer, so "complete already" and "forged
    // file held" test the digest over bytes that come from the disk alone. The two mixed cases
    // fail only if the held and the arriving bytes enter one digest in order.
    const Case cases[] = {
        {"whole", "", content, false},
        {"resumed", content.substr(0, 60000), content, false},
        {"complete already", content, content, false},
        {"forged", "", forged, true},
        {"forged head held, the rest served", forged.substr(0, 60000), content, true},
        {"real head held, a forged rest served", content.substr(0, 60000), forgedTail, true},
        {"forged file held", forged, content, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        server.Put("a.bin", c.served);
        base::RemoveAll(save + "/a.bin");
        auto download = Make();
        // Taken from the real content in each case, whatever is held or served.
        download->sha256 = formats::Sha256::Of(content);
        // All cases share one temporary path, so what the last one left must go before this one's
        // held bytes are written; an empty held means no file at all.
        base::RemoveAll(download->tempPath());
        if (!c.held.empty()) base::WriteFileAtomic(download->tempPath(), c.held);
        completions.clear();
        download->Start();
        Run(*download);
        EXPECT_EQ(download->refused, c.refused) << download->error;
        if (c.refused) {
            // The text tells a refusal by the digest from one by the hash, which has its own
            // message.
            EXPECT_NE(download->error.find("SHA-256"), std::string::npos) << download->error;
            EXPECT_FALSE(base::FileExists(download->tempPath()));
            EXPECT_FALSE(base::FileExists(save + "/a.bin"));
            EXPECT_TRUE(completions.empty());
        } else {
            EXPECT_EQ(download->error, "");
            EXPECT_TRUE(SavedIs(content));
            EXPECT_EQ(completions, std::vector<int32_t>{4});
        }
    }
}

}  // namespace

}  // namespace rovane::launcher
