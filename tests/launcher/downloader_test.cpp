/*
 * Runs the download manager against local fault-injecting servers and checks its queueing,
 * resuming, retrying, verification and progress figures. The fixture creates the component on a
 * scene object; a test then queues records, injects faults and steps frames until a condition
 * holds. Two clocks are in play: transfers move in real time while the manager's delays run on the
 * engine's simulated time, so a minute of retries takes far less than a minute. Results are read
 * from the saved files, the request list of the server, the callbacks and the text of the log.
 * Faults go in before StartDownload, and a stalled transfer stays held until Release, which lets a
 * test look at a fixed intermediate state.
 */
#include "launcher/downloader.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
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
#include "engine/core/time.h"
#include "engine/net/web_requests.h"
#include "engine/scene/scene_object.h"
#include "formats/sha256.h"
#include "launcher/mirror_list.h"
#include "tests/engine/engine_fixture.h"
#include "tests/support/crc_forgery.h"
#include "tests/support/fault_server.h"
#include "tests/support/log_search.h"
#include "tests/support/test_bytes.h"

namespace rovane::launcher {

namespace {

using launcher::Downloader;
using rovane::test_support::FaultServer;
using rovane::test_support::HashText;
using rovane::test_support::PatternBytes;

// The shared fixture: one server, one manager, a captured log and a target folder. The helpers
// address records by id, which is the order of the AddDownload calls counted from 0, so in tests
// that use AddFiles the file index and the record id are the same number.
class DownloaderTest : public rovane::engine::test::EngineTest {
  protected:
    // The folder has to exist before the tests that write temporary files straight into it, and
    // the server must be running before server.Url is asked for addresses. Tests that replace
    // onFinished have to count finishedCalls themselves if they still wait on it.
    void SetUp() override {
        base::CreateDirectories(save);
        server.Start();
        auto* object = engine::SceneObject::Create("Updater");
        downloader = object->AddComponent<Downloader>();
        downloader->onFinished = [this] { ++finishedCalls; };
    }
    // The engine goes first: its transfers close their kept-alive connections,
    // so the server stops at once.
    void TearDown() override { engine.reset(); }

    std::string FileName(int index) const { return base::Format("file{0}.bin", index); }
    // Size and seed both depend on the index, so file 0 has 20000 bytes, file 3 has 23000, and no
    // two files share content. That matters because a temporary file is named by the hash of the
    // content: distinct content keeps the temporary files apart.
    std::string Content(int index) const { return PatternBytes(20000 + index * 1000, 100 + index); }

    // Serves files 0..count-1 and adds one record for each; the first
    // `droppable` of them droppable.
    void AddFiles(int count, int droppable = 0) {
        // The file is put on the server before its record is added. The tail arguments stand for
        // no SHA-256, no mirror list and no mirror path; the last one is true for the first
        // `droppable` indexes, so AddFiles(2, 1) makes file 0 droppable and file 1 an ordinary
        // record.
        for (int i = 0; i < count; ++i) {
            server.Put(FileName(i), Content(i));
            downloader->AddDownload(server.Url(FileName(i)), FileName(i), save + "/" + FileName(i),
                                    HashText(Content(i)), static_cast<int64_t>(Content(i).size()), {},
                                    nullptr, {}, i < droppable);
        }
    }

    // One frame after letting transfers move, as the frame loop would.
    void Step(double seconds = 0.02) {
        // The wait gives the network up to two real milliseconds; Frame then advances the
        // simulated clock by `seconds`. The two are independent, so Step(0) moves bytes without
        // any time passing for the manager, and Step(0.1) makes its delays run out quickly.
        if (auto* requests = engine::WebRequests::Current()) requests->Wait(std::chrono::milliseconds(2));
        Frame(seconds);
        // Sampled after the frame, so this is the highest number of running transfers seen at the
        // end of a Step. Tests that call Frame or Wait directly do not update it.
        maxRunning = std::max(maxRunning, Running());
    }
    // Steps until the condition holds or the frames run out. The default of 3000 frames at 0.02
    // seconds is 60 simulated seconds, which is long enough for the paced retries the tests wait
    // for.
    bool StepUntil(const std::function<bool()>& done, int maxFrames = 3000) {
        for (int frame = 0; frame < maxFrames; ++frame) {
            if (done()) return true;
            Step();
        }
        // The condition is asked once more, since the last Step may have been the one that
        // fulfilled it.
        return done();
    }
    int Running() const {
        // Counts over the ids of the records instead of over the window, so a record that has left
        // the window simply adds 0.
        int running = 0;
        for (int32_t id = 0; id < static_cast<int32_t>(downloader->records().size()); ++id)
            running += Runs(id);
        return running;
    }
    bool Runs(int32_t id) const {
        // InWindow gives null for a record that is not queued yet, has succeeded or was dropped
        // from the window by a stop, so the pointer is tested before it is used.
        auto download = downloader->InWindow(id);
        return download && download->running();
    }
    // Succeeded, or its transfer ended since its last start.
    bool Ended(int32_t id) const {
        // Both halves are needed: a record that succeeded leaves the window, so its transfer can
        // no longer be asked, while a failed one may still sit in the window with its transfer
        // finished and `succeeded` false.
        auto download = downloader->InWindow(id);
        return downloader->records()[static_cast<size_t>(id)].succeeded || (download && download->finished());
    }
    bool AllSaved(int count) const {
        for (int i = 0; i < count; ++i) {
            // ReadFile returns an optional, so a missing file compares unequal to the expected
            // content and counts as not saved, without a separate check for existence.
            if (base::ReadFile(save + "/" + FileName(i)) != Content(i)) return false;
        }
        return true;
    }
    // Position of the first log line equal to `text`, or -1.
    long LineIndex(const std::string& text) const {
        // The whole line must be equal, including the full-width colon that the start, completion
        // and retry messages use where the error messages have an ASCII one. A missing line gives
        // -1, so a comparison that expects it to come after some other line fails.
        auto lines = log.AllLines();
        auto found = std::find(lines.begin(), lines.end(), text);
        return found == lines.end() ? -1 : static_cast<long>(found - lines.begin());
    }
    std::string Url(int index) const { return server.Url(FileName(index)); }

    base::CapturedLog log;
    // Built from the base fixture's folder, which exists by then because base classes are
    // constructed before the members of a derived class. Records save here, and their temporary
    // files lie beside the targets.
    std::string save = folder / "DLC";
    FaultServer server;
    Downloader* downloader = nullptr;
    int finishedCalls = 0;
    int maxRunning = 0;
};

// With the default window of three, records 0, 1 and 2 start together. Holding 1 and 2 leaves a
// single place through which 0, 3 and 4 must pass, and this makes the order of the log lines
// predictable.
TEST_F(DownloaderTest, FiveRecordsRunThreeAtATimeAndEachSuccessQueuesTheNext) {
    AddFiles(5);
    // Both transfers stop after 100 bytes, once each, and keep their places in the window until
    // Release.
    server.Inject(FileName(1), FaultServer::Fault::StallAfter, 1, 100);
    server.Inject(FileName(2), FaultServer::Fault::StallAfter, 1, 100);
    downloader->StartDownload();
    Step();
    std::vector<bool> running;
    for (int32_t id = 0; id < static_cast<int32_t>(downloader->records().size()); ++id)
        running.push_back(Runs(id));
    EXPECT_EQ(running, (std::vector<bool>{true, true, true, false, false}));

    // finishedIndex is the number of successes here, not the id of a record: it reaches 3 when 0,
    // 3 and 4 are done, although 1 and 2 are still open.
    ASSERT_TRUE(StepUntil([&] { return downloader->finishedIndex() == 3; }));
    // 0 succeeded and queued 3, whose success queued 4; 1 and 2 are held.
    EXPECT_LT(LineIndex("Complete Download：" + Url(0) + ", completed Action<Download>"),
              LineIndex(base::Format("Start Download：{0}, size:0", Url(3))));
    EXPECT_LT(LineIndex("Complete Download：" + Url(3) + ", completed Action<Download>"),
              LineIndex(base::Format("Start Download：{0}, size:0", Url(4))));
    // Three of five records are done and nothing is left to queue, but the manager must not report
    // the end while 1 and 2 are still running.
    EXPECT_EQ(finishedCalls, 0);
    EXPECT_TRUE(downloader->started());

    server.Release();
    ASSERT_TRUE(StepUntil([&] { return finishedCalls > 0; }));
    // Twenty more frames give a second, unwanted onFinished the chance to show up; a check right
    // after the first call could not see it.
    for (int i = 0; i < 20; ++i) Step();
    EXPECT_EQ(finishedCalls, 1);
    EXPECT_EQ(log.Count("OnFinished"), 1u);
    EXPECT_FALSE(downloader->started());
    EXPECT_LE(maxRunning, 3);
    EXPECT_TRUE(AllSaved(5));
}

// A success starts the next record at once, also when it comes while the
// engine waits for the network between frames: with a window of one, every
// file arrives within the wait after the first frame, and the callbacks run
// on the main thread.
TEST_F(DownloaderTest, TheNextRecordStartsFromTheCompletionNotAtTheNextFrame) {
    // Six files and a window of one mean five hand-overs from one record to the next, and each of
    // them has to happen inside the wait loop below, where no frame runs.
    AddFiles(6);
    downloader->maxDownloads = 1;
    const std::thread::id mainThread = std::this_thread::get_id();
    std::thread::id finishedOn;
    downloader->onFinished = [&] {
        ++finishedCalls;
        finishedOn = std::this_thread::get_id();
    };
    downloader->StartDownload();
    // One frame is allowed for the first start; frameCount is stored after it, so the later
    // comparison proves that the remaining files came without another frame.
    Frame();
    const int64_t frames = engine->frameCount();
    auto* requests = engine::WebRequests::Current();
    ASSERT_NE(requests, nullptr);
    // At most 500 waits of 10 milliseconds, about five real seconds, before the test gives up.
    // Step is avoided on purpose, because it would run frames.
    for (int round = 0; round < 500 && finishedCalls == 0; ++round)
        requests->Wait(std::chrono::milliseconds(10));
    EXPECT_EQ(finishedCalls, 1);
    EXPECT_EQ(engine->frameCount(), frames);
    EXPECT_EQ(finishedOn, mainThread);
    EXPECT_TRUE(AllSaved(6));
    EXPECT_LE(maxRunning, 1);
    for (int i = 0; i < 6; ++i) EXPECT_EQ(log.Count("Start Download：" + Url(i) + ", size:0"), 1u) << i;
}

// The finished file is checked from the bytes as they arrived: it is not
// read again (a file that was complete before its transfer is, once).
TEST_F(DownloaderTest, TheFinishedFileIsCheckedWithoutReadingItAgain) {
    const std::string big = PatternBytes(8 << 20, 5);
    server.Put("big.bin", big);
    downloader->AddDownload(server.Url("big.bin"), "big.bin", save + "/big.bin", HashText(big),
                            int64_t(big.size()));
    const std::string already = PatternBytes(8 << 20, 6);
    // The complete content is placed under the temporary name, which is the hash, before the
    // record is added. Its URL names a file that was never put on the server, so the record can
    // only succeed from these bytes.
    base::WriteFileAtomic(save + "/" + HashText(already), already);
    downloader->AddDownload(server.Url("never.bin"), "already.bin", save + "/already.bin", HashText(already),
                            int64_t(already.size()));
    // Linux counts the bytes a process has read in the rchar line of /proc/self/io; the number
    // begins 7 characters after the start of "rchar: ". A missing line gives -1, which the
    // assertion on `before` turns into a clear failure.
    auto readBytes = [] {
        std::string io = base::ReadFile("/proc/self/io").value_or("");
        auto at = io.find("rchar: ");
        return at == std::string::npos ? int64_t(-1) : std::stoll(io.substr(at + 7));
    };
    const int64_t before = readBytes();
    ASSERT_GE(before, 0);
    downloader->StartDownload();
    ASSERT_TRUE(StepUntil([&] { return finishedCalls == 1; }));
    // The difference is taken before the two comparisons below, because they read 16 MiB of files
    // themselves and would be counted too.
    const int64_t read = readBytes() - before;
    EXPECT_EQ(base::ReadFile(save + "/big.bin"), big);
    EXPECT_EQ(base::ReadFile(save + "/already.bin"), already);
    // File reads (the process's read bytes; a socket's bytes are not among
    // them): the complete file once, the downloaded one not at all.
    EXPECT_GE(read, int64_t(already.size()));
    // Both files are 8 MiB. One read of the complete file gives a little over 8 MiB, and a second
    // look at the downloaded one would bring it to 16, so the limit of 12 MiB separates the two
    // cases with room for small reads.
    EXPECT_LT(read, int64_t(already.size() + big.size() / 2));
}

// Records beyond the window are entries only: their transfers are made when
// they are queued, in the order added, and what their temporary files held
// when added counts towards the progress as before.
TEST_F(DownloaderTest, RecordsBeyondTheWindowKeepTheirOrderBytesAndTotals) {
    downloader->maxDownloads = 2;
    downloader->sampleTime = 0;
    const std::string tempOf4 = save + "/" + HashText(Content(4));
    // Must happen before AddFiles, since the bytes held are measured when the record is added:
    // 5000 of file 4's 24000 bytes are then already there.
    base::WriteFileAtomic(tempOf4, Content(4).substr(0, 5000));
    AddFiles(6);
    // The six files have 20000 to 25000 bytes, 135000 together; less the 5000 held, 130000 are
    // left to fetch, and `size` must show exactly that from the moment the records are added.
    int64_t missing = -5000;
    for (int i = 0; i < 6; ++i) missing += static_cast<int64_t>(Content(i).size());
    EXPECT_EQ(downloader->size, missing);
    const auto& records = downloader->records();
    ASSERT_EQ(records.size(), 6u);
    EXPECT_EQ(records[4].name(), FileName(4));
    EXPECT_EQ(records[4].hash(), HashText(Content(4)));
    EXPECT_EQ(downloader->Url(records[4]), Url(4));
    EXPECT_EQ(downloader->SavePath(records[4]), save + "/" + FileName(4));
    EXPECT_EQ(downloader->TempPath(records[4]), tempOf4);
    // The position of a single record includes the bytes held from before, unlike the manager's
    // overall `position`, which leaves them out.
    EXPECT_EQ(downloader->Position(4), 5000);
    for (int32_t id = 0; id < 6; ++id) EXPECT_EQ(downloader->InWindow(id), nullptr);

    std::vector<int64_t> positions;
    downloader->onUpdate = [&](int64_t position, int64_t size, float) {
        EXPECT_EQ(size, missing);
        positions.push_back(position);
    };
    // Record 0 occupies one of the two places until Release, so records 1 to 5 go through the
    // other one strictly in turn and the log order can be checked pair by pair.
    server.Inject(FileName(0), FaultServer::Fault::StallAfter, 1, 100);
    downloader->StartDownload();
    // StartDownload fills the window at once, before any frame: ids 0 and 1 have transfers, the
    // other four are still entries without one.
    for (int32_t id = 0; id < 6; ++id) EXPECT_EQ(downloader->InWindow(id) != nullptr, id < 2) << id;
    EXPECT_EQ(downloader->InWindow(1)->tempPath(), downloader->TempPath(records[1]));
    // 0 is held; the others pass through the second place one after another.
    ASSERT_TRUE(StepUntil([&] { return downloader->finishedIndex() == 5; }));
    for (int32_t id = 1; id < 6; ++id) {
        EXPECT_TRUE(records[static_cast<size_t>(id)].succeeded) << id;
        EXPECT_EQ(downloader->InWindow(id), nullptr) << id;
        EXPECT_EQ(downloader->Position(id), static_cast<int64_t>(Content(id).size())) << id;
    }
    for (int i = 2; i < 6; ++i) {
        // The size in the start line is what the temporary file holds at that moment, so record 4
        // starts with 5000 and the others with 0.
        const std::string start = base::Format("Start Download：{0}, size:{1}", Url(i), i == 4 ? 5000 : 0);
        EXPECT_LT(LineIndex("Complete Download：" + Url(i - 1) + ", completed Action<Download>"),
                  LineIndex(start))
            << i;
    }
    EXPECT_EQ(finishedCalls, 0);

    server.Release();
    ASSERT_TRUE(StepUntil([&] { return finishedCalls > 0; }));
    EXPECT_EQ(finishedCalls, 1);
    EXPECT_TRUE(AllSaved(6));
    // The progress only grows, within the total, and counts the held bytes of 4.
    ASSERT_FALSE(positions.empty());
    EXPECT_TRUE(std::is_sorted(positions.begin(), positions.end()));
    EXPECT_LE(positions.back(), missing);
    // The last report may come before the bytes of file 0, which was held to the end, are counted.
    // With 130000 missing and 20000 in file 0, the last figure lies between 110000 and 130000.
    EXPECT_GE(positions.back(), missing - static_cast<int64_t>(Content(0).size()));
    EXPECT_EQ(server.RequestsFor(FileName(4)).size(), 1u);
}

// A stop drops the transfers; each entry keeps what its temporary file holds,
// and the restart goes on from there in the order added.
TEST_F(DownloaderTest, AStopKeepsTheBytesOfEachEntryAndTheRestartGoesOnInOrder) {
    downloader->maxDownloads = 1;
    AddFiles(4);
    // With a window of one, file 0 completes first and file 1 then stops at 3000 bytes, so at the
    // stop there is one finished record, one partial and two untouched ones.
    server.Inject(FileName(1), FaultServer::Fault::StallAfter, 1, 3000);
    downloader->StartDownload();
    ASSERT_TRUE(StepUntil([&] { return downloader->Position(1) == 3000; }));
    // Stop comes before Release: in the other order the held server would send on, and file 1
    // could grow past the 3000 bytes that are checked below.
    downloader->Stop();
    server.Release();
    for (int32_t id = 0; id < 4; ++id) EXPECT_EQ(downloader->InWindow(id), nullptr) << id;
    EXPECT_TRUE(downloader->records()[0].succeeded);
    EXPECT_FALSE(downloader->records()[1].succeeded);
    EXPECT_EQ(downloader->Position(1), 3000);
    EXPECT_EQ(downloader->Position(2), 0);

    // LineIndex finds the first match, so the lines of the first run have to go before the order
    // of the second run is examined.
    log.Clear();
    downloader->Restart();
    ASSERT_TRUE(StepUntil([&] { return finishedCalls > 0; }));
    EXPECT_EQ(finishedCalls, 1);
    EXPECT_TRUE(AllSaved(4));
    // Still the single request of the first run: a record that has succeeded is not asked for
    // again by a restart.
    EXPECT_EQ(server.RequestsFor(FileName(0)).size(), 1u);
    EXPECT_GE(LineIndex(base::Format("Start Download：{0}, size:3000", Url(1))), 0);
    EXPECT_LT(LineIndex("Complete Download：" + Url(1) + ", completed Action<Download>"),
              LineIndex(base::Format("Start Download：{0}, size:0", Url(2))));
    EXPECT_LT(LineIndex("Complete Download：" + Url(2) + ", completed Action<Download>"),
              LineIndex(base::Format("Start Download：{0}, size:0", Url(3))));
}

TEST_F(DownloaderTest, FewerRecordsThanTheWindowAllStartAtOnce) {
    AddFiles(2);
    downloader->StartDownload();
    Step();
    // Small files may be complete within one step, so either state shows that the record was
    // started.
    EXPECT_TRUE(Runs(0) || Ended(0));
    EXPECT_TRUE(Runs(1) || Ended(1));
    ASSERT_TRUE(StepUntil([&] { return finishedCalls == 1; }));
    EXPECT_TRUE(AllSaved(2));
}

// A kind of failure and the exact error text it should log. The two HTTP failures have a fixed
// text; the other two leave it empty and the check of the message is skipped.
struct RestartCase {
    std::string name;
    FaultServer::Fault fault;
    std::string error;  // the logged failure; empty: any
};

// GoogleTest prints a parameter through this operator, found by argument-dependent lookup, so a
// failing case is reported by its name instead of as raw bytes.
std::ostream& operator<<(std::ostream& out, const RestartCase& param) {
    return out << param.name;
}

class DownloaderRestartTest : public DownloaderTest, public ::testing::WithParamInterface<RestartCase> {};

TEST_P(DownloaderRestartTest, AFailedRecordIsRestartedUntilItSucceeds) {
    AddFiles(2);
    // The fault strikes twice, so the third request succeeds: three requests, two retry lines and
    // two error lines for record 0. Record 1 meets no fault and must show no retry.
    server.Inject(FileName(0), GetParam().fault, 2, 5000);
    downloader->StartDownload();
    ASSERT_TRUE(StepUntil([&] { return finishedCalls == 1; }));
    EXPECT_TRUE(AllSaved(2));
    EXPECT_EQ(server.RequestsFor(FileName(0)).size(), 3u);
    EXPECT_EQ(log.Count("Retry Download：" + Url(0)), 2u);
    if (!GetParam().error.empty()) {
        EXPECT_EQ(log.Count(base::Format("Download Error: {0}, {1}", Url(0), GetParam().error)), 2u);
    }
    EXPECT_EQ(log.Count("Retry Download：" + Url(1)), 0u);
}

INSTANTIATE_TEST_SUITE_P(Failures, DownloaderRestartTest,
                         ::testing::Values(RestartCase{"NotFound", FaultServer::Fault::NotFound,
                                                       "HTTP/1.1 404 Not Found"},
                                           RestartCase{"ServerError", FaultServer::Fault::ServerError,
                                                       "HTTP/1.1 500 Internal Server Error"},
                                           RestartCase{"WrongContent", FaultServer::Fault::WrongContent, ""},
                                           RestartCase{"Cut", FaultServer::Fault::CutAfter, ""}),
                         [](const auto& info) { return info.param.name; });

// The same faults as above seen from a droppable record: `dropped` tells whether the failure ends
// the record or leads to an ordinary retry.
struct DropCase {
    std::string name;
    FaultServer::Fault fault;
    bool dropped;  // else retried like any record, until it succeeds
};

std::ostream& operator<<(std::ostream& out, const DropCase& param) {
    return out << param.name;
}

class DownloaderDropTest : public DownloaderTest, public ::testing::WithParamInterface<DropCase> {};

// A droppable record (a patch, which its whole file can replace) that the
// server refuses or whose bytes fail their checks ends at once, dropped, and
// the size counts only what it brought; a cut transfer still resumes.
TEST_P(DownloaderDropTest, ADroppableRecordIsDroppedWhenNoRetryCanMendIt) {
    AddFiles(2, 1);
    server.Inject(FileName(0), GetParam().fault, 1, 5000);
    // 20000 and 21000 bytes, 41000 in all, read before the start because a drop lowers `size`
    // afterwards.
    const int64_t whole = downloader->size;
    downloader->StartDownload();
    ASSERT_TRUE(StepUntil([&] { return finishedCalls == 1; }));
    const auto& record = downloader->records()[0];
    EXPECT_EQ(record.dropped, GetParam().dropped);
    EXPECT_EQ(downloader->DropReason(0).empty(), !GetParam().dropped);
    // A dropped record has been asked for once; the cut one is asked for a second time and then
    // succeeds.
    EXPECT_EQ(server.RequestsFor(FileName(0)).size(), GetParam().dropped ? 1u : 2u);
    EXPECT_EQ(base::FileExists(save + "/" + FileName(0)), !GetParam().dropped);
    EXPECT_TRUE(base::ReadFile(save + "/" + FileName(1)) == Content(1));
    // A 404 brings none of the file, so its 20000 bytes leave the total and 41000 becomes 21000.
    // Wrong content did arrive and stays counted, and a cut transfer is completed later, so in
    // those cases the total does not change.
    const int64_t unfetched =
        GetParam().fault == FaultServer::Fault::NotFound ? int64_t(Content(0).size()) : 0;
    EXPECT_EQ(downloader->size, whole - unfetched);
}

INSTANTIATE_TEST_SUITE_P(Failures, DownloaderDropTest,
                         ::testing::Values(DropCase{"NotFound", FaultServer::Fault::NotFound, true},
                                           DropCase{"WrongContent", FaultServer::Fault::WrongContent, true},
                                           DropCase{"Cut", FaultServer::Fault::CutAfter, false}),
                         [](const auto& info) { return info.param.name; });

TEST_F(DownloaderTest, AFailedVerificationRestartsFromByteZero) {
    AddFiles(1);
    server.Inject(FileName(0), FaultServer::Fault::WrongContent);
    downloader->StartDownload();
    ASSERT_TRUE(StepUntil([&] { return finishedCalls == 1; }));
    auto seen = server.RequestsFor(FileName(0));
    ASSERT_EQ(seen.size(), 2u);
    // The rejected bytes must not be kept: a resume would ask for the end of the file and could
    // never pass the check. The request carries a range even when it starts at byte 0.
    EXPECT_EQ(seen[1].range, "bytes=0-");
    // The misspelt word is part of the logged message, and the count needs an exact match, so text
    // and test can only be changed together.
    EXPECT_EQ(log.Count(base::Format("Download Error: {0}, Download File Hash Excepton: {1}", Url(0),
                                     HashText(Content(0)))),
              1u);
}

TEST_F(DownloaderTest, ACutTransferResumesWithARange) {
    AddFiles(1);
    server.Inject(FileName(0), FaultServer::Fault::CutAfter, 1, 7000);
    downloader->StartDownload();
    ASSERT_TRUE(StepUntil([&] { return finishedCalls == 1; }));
    auto seen = server.RequestsFor(FileName(0));
    ASSERT_EQ(seen.size(), 2u);
    // The first transfer delivered bytes 0 to 6999, so the next byte wanted is number 7000.
    EXPECT_EQ(seen[1].range, "bytes=7000-");
    EXPECT_TRUE(AllSaved(1));
}

TEST_F(DownloaderTest, StopAndRestartResumeFromTheTemporaryFiles) {
    AddFiles(3);
    server.Inject(FileName(0), FaultServer::Fault::StallAfter, 1, 5000);
    server.Inject(FileName(1), FaultServer::Fault::StallAfter, 1, 6000);
    downloader->StartDownload();
    ASSERT_TRUE(
        StepUntil([&] { return downloader->Position(0) == 5000 && downloader->Position(1) == 6000; }));
    // The shared pointer keeps this transfer alive after Stop has taken it out of the window, so
    // that its URL and temporary path can still be compared with what the entry gives.
    auto before = downloader->InWindow(0);
    ASSERT_NE(before, nullptr);
    downloader->Stop();
    server.Release();
    EXPECT_FALSE(downloader->started());
    EXPECT_TRUE(log.Contains("== Enter Stop =="));
    // The entry alone holds the record until it is queued again.
    EXPECT_EQ(downloader->InWindow(0), nullptr);
    EXPECT_EQ(downloader->Url(downloader->records()[0]), before->url);
    EXPECT_EQ(downloader->Position(0), 5000);
    EXPECT_EQ(base::FileLength(before->tempPath()), 5000);
    for (int i = 0; i < 5; ++i) Step();  // stopped: nothing runs
    EXPECT_EQ(server.RequestsFor(FileName(0)).size(), 1u);

    downloader->Restart();
    ASSERT_TRUE(StepUntil([&] { return finishedCalls == 1; }));
    EXPECT_EQ(server.RequestsFor(FileName(0)).back().range, "bytes=5000-");
    EXPECT_EQ(server.RequestsFor(FileName(1)).back().range, "bytes=6000-");
    EXPECT_TRUE(AllSaved(3));
}

TEST_F(DownloaderTest, RestartAfterOutOfOrderSuccessRunsEveryRecordLeftAndFinishesOnce) {
    downloader->maxDownloads = 2;
    AddFiles(3);
    // Records 0 and 1 start; 1 succeeds and lets 2 in, and 2 is held as well. One success then
    // stands in the middle of the list with open records on both sides, so a restart that went on
    // from the success count alone would pass over record 0.
    server.Inject(FileName(0), FaultServer::Fault::StallAfter, 1, 1000);
    server.Inject(FileName(2), FaultServer::Fault::StallAfter, 1, 1000);
    downloader->StartDownload();
    // 1 succeeds first and queues 2; 0 and 2 are held.
    ASSERT_TRUE(StepUntil([&] { return downloader->finishedIndex() == 1 && Runs(2); }));
    downloader->Stop();
    server.Release();
    downloader->Restart();
    Step();
    EXPECT_TRUE(Runs(0) || Ended(0));
    ASSERT_TRUE(StepUntil([&] { return finishedCalls > 0; }));
    for (int i = 0; i < 20; ++i) Step();
    EXPECT_EQ(finishedCalls, 1);
    EXPECT_EQ(server.RequestsFor(FileName(1)).size(), 1u);  // the success is not fetched again
    EXPECT_TRUE(AllSaved(3));
}

TEST_F(DownloaderTest, WithoutAFinishedCallbackTheManagerStopsSilently) {
    // Without a callback the manager still has to leave the started state; that flag is what the
    // test waits for, as finishedCalls can no longer change.
    downloader->onFinished = nullptr;
    AddFiles(1);
    downloader->StartDownload();
    ASSERT_TRUE(StepUntil([&] { return !downloader->started(); }));
    EXPECT_FALSE(log.Contains("OnFinished"));
    EXPECT_TRUE(AllSaved(1));
}

// Equal content in one folder means an equal hash and therefore one temporary path for two
// records. Both must end with their own target file and without a retry. The wait is shortened to
// 500 frames, 10 simulated seconds.
TEST_F(DownloaderTest, RecordsWithTheSameContentInOneFolderBothFinish) {
    std::string content = PatternBytes(30000, 9);
    server.Put("first.bin", content);
    server.Put("second.bin", content);
    downloader->AddDownload(server.Url("first.bin"), "first.bin", save + "/first.bin", HashText(content),
                            30000);
    downloader->AddDownload(server.Url("second.bin"), "second.bin", save + "/second.bin", HashText(content),
                            30000);
    downloader->StartDownload();
    ASSERT_TRUE(StepUntil([&] { return finishedCalls == 1; }, 500));
    EXPECT_TRUE(base::ReadFile(save + "/first.bin") == content);
    EXPECT_TRUE(base::ReadFile(save + "/second.bin") == content);
    EXPECT_EQ(log.Count("Retry Download：" + server.Url("first.bin")) +
                  log.Count("Retry Download：" + server.Url("second.bin")),
              0u);
}

TEST_F(DownloaderTest, AddDownloadCountsOnlyTheMissingBytesAndRefusesUnsafeTargets) {
    std::string content = PatternBytes(10000, 4);
    // 2500 of 10000 bytes are already there, so the first record adds 7500 and the second its full
    // 4000, 11500 together. The addresses are never contacted, because this test does not start
    // the manager.
    base::WriteFileAtomic(save + "/" + HashText(content), content.substr(0, 2500));
    downloader->AddDownload("http://127.0.0.1:1/a", "a", save + "/a", HashText(content), 10000);
    downloader->AddDownload("http://127.0.0.1:1/b", "b", save + "/b", "00000000", 4000);
    EXPECT_EQ(downloader->size, 7500 + 4000);
    ASSERT_EQ(downloader->records().size(), 2u);
    EXPECT_EQ(downloader->records()[1].name(), "b");
    EXPECT_THROW(downloader->AddDownload("http://x/", "../../evil", save + "/../../evil", "00000000", 1),
                 std::invalid_argument);
    // The hash becomes the name of the temporary file, so it is checked for leaving the folder
    // just like the name of the target. A refused record throws before it is added, and the count
    // stays at 2.
    EXPECT_THROW(downloader->AddDownload("http://x/", "c", save + "/c", "../escape", 1),
                 std::invalid_argument);
    EXPECT_EQ(downloader->records().size(), 2u);
}

// Bytes that temporary files held before this run are in neither `size` nor
// `position`: a resumed run counts from 0 up to `size`, never below.
TEST_F(DownloaderTest, PositionCountsTheBytesOfThisRunWhenResuming) {
    downloader->maxDownloads = 1;
    downloader->sampleTime = 0;  // a report every frame
    std::vector<int64_t> seen;
    downloader->onUpdate = [&](int64_t position, int64_t, float) { seen.push_back(position); };
    for (int i = 0; i < 2; ++i) {
        server.Put(FileName(i), Content(i));
        base::WriteFileAtomic(save + "/" + HashText(Content(i)), Content(i).substr(0, 8000));
        downloader->AddDownload(Url(i), FileName(i), save + "/" + FileName(i), HashText(Content(i)),
                                static_cast<int64_t>(Content(i).size()));
    }
    // 20000 plus 21000 bytes, less 8000 held for each: 25000 bytes to fetch in this run.
    const int64_t size = static_cast<int64_t>(Content(0).size() + Content(1).size()) - 16000;
    ASSERT_EQ(downloader->size, size);
    server.Inject(FileName(0), FaultServer::Fault::StallAfter, 1, 5000);
    downloader->StartDownload();
    // Adds up the number at the end of each "File Saved" line for file 0, that is, the bytes
    // written in this run. Position(0) would not do, as it includes the 8000 bytes held from
    // before.
    auto saved = [&] {
        int64_t bytes = 0;
        for (const auto& line : log.Lines(base::LogLevel::Info)) {
            std::string prefix = "File Saved: " + FileName(0) + ",";
            if (line.rfind(prefix, 0) == 0) bytes += std::stoll(line.substr(line.rfind(' ') + 1));
        }
        return bytes;
    };
    ASSERT_TRUE(StepUntil([&] { return saved() == 5000; }));
    // One more frame, so that the manager's own `position` has taken in the bytes just written
    // before it is compared.
    Step();
    EXPECT_EQ(downloader->position, 5000);

    server.Release();
    ASSERT_TRUE(StepUntil([&] { return finishedCalls == 1; }));
    ASSERT_FALSE(seen.empty());
    for (int64_t position : seen) {
        EXPECT_GE(position, 0);
        EXPECT_LE(position, size);
    }
    EXPECT_TRUE(AllSaved(2));
}

TEST_F(DownloaderTest, ClearEndsEverythingAndKeepsTheTemporaryFiles) {
    AddFiles(2);
    server.Inject(FileName(0), FaultServer::Fault::StallAfter, 1, 3000);
    downloader->StartDownload();
    ASSERT_TRUE(StepUntil([&] { return downloader->Position(0) == 3000; }));
    // Copied before Clear, since afterwards there is no record left to ask for its path. The file
    // itself must survive with its 3000 bytes, so that a later download can resume from it.
    std::string temp = downloader->TempPath(downloader->records()[0]);
    downloader->Clear();
    server.Release();
    EXPECT_TRUE(downloader->records().empty());
    EXPECT_EQ(downloader->size, 0);
    EXPECT_EQ(downloader->position, 0);
    EXPECT_FALSE(downloader->started());
    EXPECT_EQ(base::FileLength(temp), 3000);
    for (int i = 0; i < 5; ++i) Step();
    EXPECT_EQ(finishedCalls, 0);
}

TEST_F(DownloaderTest, SpeedIsSampledAtMostOncePerSampleTime) {
    // One onUpdate call together with the simulated time at which it came, which allows the
    // reported speed to be calculated again from two neighbouring reports.
    struct Report {
        int64_t position;
        int64_t size;
        float speed;
        double at;
    };
    std::vector<Report> reports;
    downloader->onUpdate = [&](int64_t position, int64_t size, float speed) {
        reports.push_back({position, size, speed, engine::Time::realtimeSinceStartup()});
    };
    AddFiles(4);
    // File 3 takes the place freed by the first success and stays held at 1000 bytes, so the
    // manager is still busy and goes on reporting during the 12 seconds below.
    server.Inject(FileName(3), FaultServer::Fault::StallAfter, 1, 1000);
    downloader->StartDownload();
    // No clock time passes until the three short files are done, however long
    // their transfers take, so the first sample already counts them.
    auto done = [&] {
        int finished = 0;
        for (int i = 0; i < 3; ++i) finished += Ended(i) ? 1 : 0;
        return finished;
    };
    for (int frame = 0; frame < 3000 && done() < 3; ++frame) Step(0);
    ASSERT_EQ(done(), 3);
    EXPECT_TRUE(reports.empty());
    // 120 frames of 0.1 seconds, 12 simulated seconds, from which at least 10 reports are
    // expected.
    for (int frame = 0; frame < 120; ++frame) Step(0.1);
    server.Release();
    ASSERT_TRUE(StepUntil([&] { return finishedCalls == 1; }));
    ASSERT_GE(reports.size(), 10u);
    // Starts at 1 because a speed needs an earlier report to compare with. The time may fall short
    // by a tenth of a millisecond for rounding, and the allowed error of the speed grows with the
    // speed.
    for (size_t i = 1; i < reports.size(); ++i) {
        double interval = reports[i].at - reports[i - 1].at;
        EXPECT_GE(interval, downloader->sampleTime - 1e-4);
        EXPECT_NEAR(reports[i].speed, (reports[i].position - reports[i - 1].position) / interval,
                    1e-3 * (1 + std::abs(reports[i].speed)));
        EXPECT_EQ(reports[i].size, downloader->size);
    }
    EXPECT_GT(reports.front().position, 0);  // three files were done before the first sample
}

// Retries are paced: against a server that always fails, two records make
// fewer than 20 requests in a simulated minute (one a frame before), and
// both keep being retried all along.
TEST_F(DownloaderTest, RetriesAgainstAServerThatAlwaysFailsArePaced) {
    AddFiles(2);
    // A count so large that the fault outlasts the test. No onTrouble is set here, and the manager
    // keeps retrying; the next test sets it and sees the manager stop.
    for (int i = 0; i < 2; ++i) server.Inject(FileName(i), FaultServer::Fault::ServerError, 1000000);
    downloader->StartDownload();
    const double start = engine::Time::realtimeSinceStartup();
    while (engine::Time::realtimeSinceStartup() - start < 60) Step(0.05);
    const size_t requests = server.Requests().size();
    RecordProperty("requestsInASimulatedMinute", static_cast<int>(requests));
    EXPECT_LT(requests, 20u);
    for (int i = 0; i < 2; ++i) {
        // The upper limit is for both records together, the lower one for each, so neither can be
        // starved by the other. Each request after the first belongs to one logged retry, hence
        // `asked - 1`.
        const size_t asked = server.RequestsFor(FileName(i)).size();
        EXPECT_GE(asked, 5u) << FileName(i) << " was not retried all along";
        EXPECT_EQ(log.Count("Retry Download：" + Url(i)), asked - 1) << FileName(i);
    }
    EXPECT_TRUE(downloader->started());
    EXPECT_EQ(finishedCalls, 0);
}

TEST_F(DownloaderTest, ARetryThatFailsTheSameWayAgainAndAgainIsReportedOnceAndStops) {
    std::vector<launcher::DownloadTrouble> troubles;
    downloader->onTrouble = [&](const launcher::DownloadTrouble& trouble) { troubles.push_back(trouble); };
    AddFiles(1);
    server.Inject(FileName(0), FaultServer::Fault::ServerError, 1000000);
    downloader->StartDownload();
    ASSERT_TRUE(StepUntil([&] { return !troubles.empty(); }, 5000));
    ASSERT_EQ(troubles.size(), 1u);
    EXPECT_EQ(troubles[0].failure, launcher::DownloadFailure::Server);
    EXPECT_EQ(troubles[0].error, "HTTP/1.1 500 Internal Server Error");
    EXPECT_EQ(troubles[0].url, Url(0));
    EXPECT_EQ(troubles[0].repeats, 3);
    // The first failure and three retries that failed the same way.
    EXPECT_EQ(server.RequestsFor(FileName(0)).size(), 4u);
    EXPECT_FALSE(downloader->started());
    // 600 frames of 0.1 seconds are a further simulated minute, long enough for a pending retry to
    // fire if the stop had left one.
    for (int i = 0; i < 600; ++i) Step(0.1);
    EXPECT_EQ(server.RequestsFor(FileName(0)).size(), 4u) << "stopped: nothing more is asked";

    // The user's retry goes at once; the server recovers.
    server.Inject(FileName(0), FaultServer::Fault::ServerError, 0);
    downloader->Restart();
    // Ten frames are 0.2 simulated seconds, so this passes only if the restart skips the delay
    // that a retry would otherwise wait for.
    ASSERT_TRUE(StepUntil([&] { return finishedCalls == 1; }, 10));
    EXPECT_EQ(troubles.size(), 1u);
    EXPECT_TRUE(AllSaved(1));
}

// Failures of other kinds, or a single failure of each record (leftovers
// that fail their check), are no repeating trouble.
TEST_F(DownloaderTest, FirstFailuresOfManyRecordsAreNoTrouble) {
    int troubles = 0;
    downloader->onTrouble = [&](const launcher::DownloadTrouble&) { ++troubles; };
    AddFiles(5);
    // Five failures of the same kind, but one for each record: the repeats must be counted by
    // record, or these would add up to a trouble.
    for (int i = 0; i < 5; ++i) server.Inject(FileName(i), FaultServer::Fault::WrongContent);
    downloader->StartDownload();
    ASSERT_TRUE(StepUntil([&] { return finishedCalls == 1; }));
    EXPECT_EQ(troubles, 0);
    EXPECT_TRUE(AllSaved(5));
}

// A `stallTime` of 0 leaves the manager's own default in place, so the test covers the default as
// well as a value that was set.
struct StallCase {
    const char* name;
    float stallTime;
};

class DownloaderStallTest : public DownloaderTest, public ::testing::WithParamInterface<StallCase> {};

// A transfer that goes silent is noticed `stallTime` seconds after its last
// byte, ended, and resumed from what it kept.
TEST_P(DownloaderStallTest, ASilentTransferIsNoticedAfterTheStallTimeAndResumed) {
    if (GetParam().stallTime > 0) downloader->stallTime = GetParam().stallTime;
    const float stallTime = downloader->stallTime;
    EXPECT_GT(stallTime, 0.0f);
    AddFiles(1);
    server.Inject(FileName(0), FaultServer::Fault::StallAfter, 1, 4000);
    downloader->StartDownload();
    ASSERT_TRUE(StepUntil([&] { return downloader->Position(0) == 4000; }));
    // The simulated time at which the last byte was seen. The stall is measured from here, not
    // from the start of the transfer.
    const double lastByte = engine::Time::realtimeSinceStartup();
    double noticed = -1;
    for (int frame = 0; frame < 10000 && noticed < 0; ++frame) {
        Step(0.05);
        if (rovane::test_support::LogHas(log, base::LogLevel::Error, "The transfer stalled")) {
            noticed = engine::Time::realtimeSinceStartup();
        }
    }
    ASSERT_GE(noticed, 0) << "the stall was never noticed";
    EXPECT_GE(noticed - lastByte, stallTime - 1e-3);
    // Frames last 0.05 seconds here, so the notice may come up to two frames late; the millisecond
    // allowed below covers rounding.
    EXPECT_LE(noticed - lastByte, stallTime + 0.1);
    ASSERT_TRUE(StepUntil([&] { return finishedCalls == 1; }));
    auto seen = server.RequestsFor(FileName(0));
    ASSERT_EQ(seen.size(), 2u);
    EXPECT_EQ(seen[1].range, "bytes=4000-");
    EXPECT_TRUE(AllSaved(1));
}

INSTANTIATE_TEST_SUITE_P(StallTimes, DownloaderStallTest,
                         ::testing::Values(StallCase{"Default", 0}, StallCase{"Shorter", 4}),
                         [](const auto& info) { return std::string(info.param.name); });

struct LostBytesCase {
    const char* name;
    size_t heldBytes;     // of wrong content already in the temporary file
    bool wrongBodyFirst;  // the first transfer delivers a wrong body
    int64_t firstSize;    // the total of the first report
};

class DownloaderLostBytesTest : public DownloaderTest, public ::testing::WithParamInterface<LostBytesCase> {};

// A file that fails its check is fetched again from byte 0. The figures stay
// true: the total never passes the real size of the update (it grows only
// when bytes held from before turn out wrong), and the lost bytes leave the
// position at once instead of showing a complete file while the retry waits.
TEST_P(DownloaderLostBytesTest, ProgressAndTotalStayTrueWhenAFileIsFetchedAgain) {
    downloader->sampleTime = 0;
    downloader->retryDelay = 2;
    struct Report {
        // A copy of each onUpdate call, checked after the run so that a failure shows the figures
        // of that report.
        int64_t position, size;
        float speed;
    };
    std::vector<Report> reports;
    downloader->onUpdate = [&](int64_t position, int64_t size, float speed) {
        reports.push_back({position, size, speed});
    };
    const std::string content = Content(0);
    const auto length = static_cast<int64_t>(content.size());
    server.Put(FileName(0), content);
    if (GetParam().wrongBodyFirst) server.Inject(FileName(0), FaultServer::Fault::WrongContent);
    std::string wrong = content.substr(0, GetParam().heldBytes);
    // XOR with a non-zero value changes each byte, so the held content is wrong from its first
    // byte and no part of it can be reused. For 21000 bytes asked of a 20000-byte file, substr
    // gives 20000, as it stops at the end of the string.
    for (char& c : wrong) c = static_cast<char>(c ^ 0x5a);
    if (!wrong.empty()) base::WriteFileAtomic(save + "/" + HashText(content), wrong);
    downloader->AddDownload(Url(0), FileName(0), save + "/" + FileName(0), HashText(content), length);
    downloader->StartDownload();
    ASSERT_TRUE(StepUntil([&] { return finishedCalls == 1; }, 6000));
    Step();
    ASSERT_FALSE(reports.empty());
    // Reports of a whole file before the one that really is whole.
    int complete = 0;
    // The last report is left out, since it may rightly show a complete file. Among the others, a
    // full position is allowed for a few frames at most; showing it during the whole two-second
    // wait would give about 100 such reports.
    for (size_t i = 0; i + 1 < reports.size(); ++i) {
        const Report& report = reports[i];
        EXPECT_GE(report.position, 0);
        EXPECT_LE(report.position, report.size);
        EXPECT_LE(report.size, length) << "the total passed the real size";
        EXPECT_GE(report.speed, 0.0f);
        // The figures are also formatted as a user would read them; a minus sign in the text would
        // reveal a negative position, total or speed.
        const std::string shown = Downloader::GetDisplaySize(report.position) + "/" +
                                  Downloader::GetDisplaySize(report.size) + " " +
                                  Downloader::GetDisplaySpeed(report.speed);
        EXPECT_EQ(shown.find('-'), std::string::npos) << shown;
        if (report.size > 0 && report.position == report.size) ++complete;
    }
    // The retry waits two seconds (100 frames); a frame or two may fall
    // between the last byte and its check.
    EXPECT_LE(complete, 3);
    EXPECT_EQ(reports.front().size, GetParam().firstSize);
    EXPECT_EQ(downloader->size, length);
    EXPECT_TRUE(AllSaved(1));
}

INSTANTIATE_TEST_SUITE_P(Held, DownloaderLostBytesTest,
                         ::testing::Values(LostBytesCase{"WrongBodyNothingHeld", 0, true, 20000},
                                           // Found wrong before the first report.
                                           LostBytesCase{"WholeFileNothingToFetch", 20000, false, 20000},
                                           LostBytesCase{"LongerThanTheFile", 21000, false, 20000},
                                           LostBytesCase{"PartResumed", 8000, false, 12000}),
                         [](const auto& info) { return std::string(info.param.name); });

// A write that fails because the disk is full keeps what was written, is
// reported as a full disk once it repeats, and resumes when there is room.
TEST_F(DownloaderTest, AFullDiskKeepsTheWrittenBytesAndResumesWhenThereIsRoom) {
    std::vector<launcher::DownloadTrouble> troubles;
    downloader->onTrouble = [&](const launcher::DownloadTrouble& trouble) { troubles.push_back(trouble); };
    bool full = true;
    // Takes the place of a real full disk: the returned number is treated as the errno of the
    // write, and 0 lets it go ahead. Once 50000 bytes are down each write fails until `full` is
    // cleared.
    downloader->writeFault = [&](const launcher::Download& download, size_t) {
        return full && download.position >= 50000 ? ENOSPC : 0;
    };
    const std::string content = PatternBytes(300000, 77);
    server.Put("big.bin", content);
    downloader->AddDownload(server.Url("big.bin"), "big.bin", save + "/big.bin", HashText(content), 300000);
    downloader->StartDownload();
    ASSERT_TRUE(StepUntil([&] { return !troubles.empty(); }, 5000));
    EXPECT_EQ(troubles[0].failure, launcher::DownloadFailure::DiskFull);
    EXPECT_NE(troubles[0].error.find("Cannot write " + save + "/" + HashText(content) +
                                     ": No space left on device"),
              std::string::npos)
        << troubles[0].error;
    const std::string temporary = save + "/" + HashText(content);
    auto kept = base::ReadFile(temporary);
    ASSERT_TRUE(kept.has_value());
    // Only the lower limit is exact. Writes come in blocks, so the one that crosses 50000 may end
    // somewhat above it, but the file must stay incomplete and be a true beginning of the content.
    EXPECT_GE(kept->size(), 50000u);
    EXPECT_LT(kept->size(), content.size());
    EXPECT_EQ(*kept, content.substr(0, kept->size()));

    full = false;
    downloader->Restart();
    ASSERT_TRUE(StepUntil([&] { return finishedCalls == 1; }));
    // The resume point is whatever length was kept, so the expected range is built from the file
    // and not from the 50000 of the fault.
    EXPECT_EQ(server.RequestsFor("big.bin").back().range, base::Format("bytes={0}-", kept->size()));
    EXPECT_EQ(base::ReadFile(save + "/big.bin"), content);
}

struct DisplayCase {
    double value;
    bool isSpeed;
    std::string text;
};

// Sizes and speeds round differently below a megabyte: 1536 bytes are shown as 1.00KB, whole
// kilobytes only, but as 1.50KB/s. From a megabyte upwards sizes keep their fraction, so 1572864
// gives 1.50MB. There is no larger unit, and 1e10 bytes become 9536.74MB.
TEST(DownloaderDisplayTest, FormatsSizesAndSpeeds) {
    const DisplayCase cases[] = {
        {1536, false, "1.00KB"},
        {1536, true, "1.50KB/s"},
        {1023, false, "1023.00B"},
        {1048576, false, "1.00MB"},
        {0, false, "0.00B"},
        {1024, false, "1.00KB"},
        {2047, false, "1.00KB"},
        {1048575, false, "1023.00KB"},
        {1572864, false, "1.50MB"},
        {1023.5, true, "1023.50B/s"},
        {1048576, true, "1.00MB/s"},
        {0, true, "0.00B/s"},
        {3.0 * 1048576 / 4, true, "768.00KB/s"},
        {1e10, false, "9536.74MB"},
    };
    for (const auto& c : cases) {
        std::string text = c.isSpeed ? Downloader::GetDisplaySpeed(static_cast<float>(c.value))
                                     : Downloader::GetDisplaySize(static_cast<int64_t>(c.value));
        EXPECT_EQ(text, c.text) << c.value << (c.isSpeed ? " per second" : "");
    }
}

// Adds a second server and a mirror list with `server` first. The list reads the time from `now`,
// which these tests leave at 0, so no time passes for a mirror that is being skipped.
class DownloaderMirrorTest : public DownloaderTest {
  protected:
    void SetUp() override {
        DownloaderTest::SetUp();
        second.Start();
        mirrors = std::make_shared<launcher::MirrorList>(
            std::vector<std::string>{server.BaseUrl(), second.BaseUrl()}, [this] { return now; });
    }
    // Records 0..count-1, each served by `owner` (the other mirror has not the file).
    void AddMirroredFiles(int count, FaultServer& owner) {
        for (int i = 0; i < count; ++i) {
            owner.Put(FileName(i), Content(i));
            downloader->AddDownload(Url(i), FileName(i), save + "/" + FileName(i), HashText(Content(i)),
                                    static_cast<int64_t>(Content(i).size()), {}, mirrors, FileName(i));
        }
    }
    FaultServer second;
    std::shared_ptr<launcher::MirrorList> mirrors;
    double now = 0;
};

TEST_F(DownloaderMirrorTest, ARecordThatFailsOnOneMirrorIsFetchedFromTheNextAndAFailingMirrorIsSkipped) {
    // One transfer at a time keeps the count exact: with several at once, more records could ask
    // the first mirror before its failures were known.
    downloader->maxDownloads = 1;
    AddMirroredFiles(6, second);
    downloader->StartDownload();
    ASSERT_TRUE(StepUntil([&] { return finishedCalls == 1; }));
    EXPECT_TRUE(AllSaved(6));
    // The first mirror was tried until it had failed SKIP_AFTER times; then skipped.
    EXPECT_EQ(server.Requests().size(), static_cast<size_t>(launcher::MirrorList::SKIP_AFTER));
    // The second mirror has all six files and gets one request for each, whether the record came
    // to it after a failure or went there directly.
    EXPECT_EQ(second.Requests().size(), 6u);
    EXPECT_TRUE(mirrors->Skipped(0));
    // Each record names the mirror that served it.
    for (const auto& record : downloader->records())
        EXPECT_EQ(downloader->Url(record), second.Url(std::string(record.name())));
}

TEST_F(DownloaderMirrorTest, AFileRefusedOnEveryMirrorStopsTheManagerOnce) {
    const std::string real = Content(0);
    // The forgery has the length and the CRC of the real file, so the record's ordinary hash
    // accepts it, and the SHA-256 passed with the record is what tells the two apart.
    const std::string forged = rovane::test_support::ForgeSameCrc(real, 0, real.size(), 100);
    struct Case {
        const char* what;
        bool onBoth;  // both mirrors serve the forgery
        int refusals;
    };
    const Case cases[] = {{"on both mirrors", true, 1}, {"on one mirror", false, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Both rounds use the same manager and names, so the record, the target file and the
        // counter of the first round are cleared before the second begins.
        downloader->Clear();
        base::RemoveAll(save + "/" + FileName(0));
        finishedCalls = 0;
        int refused = 0;
        std::string reason;
        downloader->onRefused = [&](const launcher::Download& download) {
            ++refused;
            reason = download.error;
        };
        server.Put(FileName(0), forged);
        second.Put(FileName(0), c.onBoth ? forged : real);
        downloader->AddDownload(Url(0), FileName(0), save + "/" + FileName(0), HashText(real),
                                static_cast<int64_t>(real.size()), formats::Sha256::Of(real), mirrors,
                                FileName(0));
        downloader->StartDownload();
        ASSERT_TRUE(StepUntil([&] { return refused > 0 || finishedCalls > 0; }));
        // The condition is never true, so this merely runs 20 frames and its result is ignored. It
        // would reveal a second refusal or a late finish.
        StepUntil([] { return false; }, 20);  // nothing more happens
        EXPECT_EQ(refused, c.refusals);
        if (c.refusals > 0) {
            EXPECT_FALSE(downloader->started());
            EXPECT_NE(reason.find("SHA-256"), std::string::npos) << reason;
            EXPECT_FALSE(base::FileExists(save + "/" + FileName(0)));
        } else {
            EXPECT_EQ(finishedCalls, 1);
            EXPECT_TRUE(base::ReadFile(save + "/" + FileName(0)) == real);
        }
    }
}

TEST_F(DownloaderTest, EveryRecordSharesTheOneBandwidthCap) {
    EXPECT_EQ(downloader->bandwidthCap(), nullptr);
    downloader->maxBytesPerSecond = 1 << 20;
    AddFiles(3);
    auto cap = downloader->bandwidthCap();
    ASSERT_NE(cap, nullptr);
    EXPECT_EQ(cap->bytesPerSecond(), 1 << 20);
    // A new setting changes the same cap.
    downloader->maxBytesPerSecond = 2 << 20;
    // The cap keeps its identity when the rate changes, so transfers that already hold the pointer
    // follow the new rate without being restarted.
    EXPECT_EQ(downloader->bandwidthCap(), cap);
    EXPECT_EQ(cap->bytesPerSecond(), 2 << 20);
    downloader->StartDownload();
    for (int32_t id = 0; id < 3; ++id) {
        auto download = downloader->InWindow(id);
        ASSERT_NE(download, nullptr);
        EXPECT_EQ(download->bandwidthCap, cap);
    }
    ASSERT_TRUE(StepUntil([&] { return finishedCalls == 1; }));
    EXPECT_TRUE(AllSaved(3));
}

// A user cap and whether the slow transfer should be given up under it. The cases lie on both
// sides of the floor of 4096 bytes per second, and one has no cap.
struct FloorCase {
    const char* name;
    int64_t maxBytesPerSecond;  // the user's cap; 0: none
    bool givenUp;
};

// The other hook by which GoogleTest prints a parameter; it serves the same purpose as the stream
// operators above.
void PrintTo(const FloorCase& floorCase, std::ostream* out) {
    *out << floorCase.name;
}

class DownloaderFloorTest : public DownloaderTest, public ::testing::WithParamInterface<FloorCase> {};

// A server that sends a byte each second never looks silent; it is given up
// as too slow after the floor's window, unless the user's own cap leaves the
// transfer less than the floor (then the cap is what holds it down).
TEST_P(DownloaderFloorTest, ATransferUnderTheFloorIsGivenUpUnlessTheCapHoldsItDown) {
    downloader->maxBytesPerSecond = GetParam().maxBytesPerSecond;
    // Over a window of 5 seconds the floor asks for 5 x 4096 = 20480 bytes, while the trickle
    // brings about 5. Under a cap of 2048 the floor could not be reached even by a fast server, so
    // that transfer must be left running.
    downloader->slowTime = 5;
    downloader->troubleAfter = 0;
    AddFiles(1);
    // The server paces its trickle by the test's manual clock, so a byte each second means each
    // simulated second and keeps in step with the manager's window.
    server.SetClock([this] { return clock->Now(); });
    server.Inject(FileName(0), FaultServer::Fault::Trickle, 1);
    downloader->StartDownload();
    // Twelve seconds on the manual clock: two windows and more.
    for (int frame = 0; frame < 600; ++frame) Step();
    EXPECT_GT(downloader->Position(0), 0);
    EXPECT_EQ(
        rovane::test_support::LogHas(log, base::LogLevel::Error,
                                     "The transfer is too slow: under 4096 bytes per second for 5 seconds"),
        GetParam().givenUp);
    server.Stop();
}

INSTANTIATE_TEST_SUITE_P(Caps, DownloaderFloorTest,
                         ::testing::Values(FloorCase{"NoCap", 0, true},
                                           FloorCase{"CapAboveTheFloor", 1 << 20, true},
                                           FloorCase{"CapUnderTheFloor", 2048, false}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace

}  // namespace rovane::launcher
