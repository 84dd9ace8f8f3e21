/*
 * Checks reading a file front to back in pieces, and reading ranges of it at given offsets.
 * Sequential reads share one position, which Read and ForEachPiece both move on, while
 * ForEachPieceAt leaves it alone and so can run on one file from several threads. The tests write
 * known bytes to a temporary folder, gather the pieces again and compare. The last two cover paths
 * that cannot be opened and a callback that throws.
 */
#include "base/sequential_file.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <string>
#include <system_error>
#include <thread>
#include <vector>

#include "base/files.h"
#include "base/io_buffer.h"

namespace rovane::base {

namespace {

// The i / 4096 term keeps 4096-byte blocks from being alike, since i * 7 alone repeats every 256
// bytes. Byte 0 is 0 and byte 4096 is 1, so a block read twice or out of place shows up in the
// comparison.
std::string Pattern(size_t size) {
    std::string bytes(size, '\0');
    for (size_t i = 0; i < size; ++i) bytes[i] = static_cast<char>((i * 7 + i / 4096) & 0xFF);
    return bytes;
}

// Joins the pieces in the order they arrive and checks that the returned count equals the bytes
// handed to the callback. A negative limit reads to the end of the file.
std::string Collect(base::SequentialFile& file, int64_t limit) {
    std::string seen;
    int64_t consumed = file.ForEachPiece(
        [&](const uint8_t* data, size_t size) { seen.append(reinterpret_cast<const char*>(data), size); },
        limit);
    EXPECT_EQ(consumed, static_cast<int64_t>(seen.size()));
    return seen;
}

TEST(SequentialFileTest, PiecesCoverTheFileOrAPrefixOfIt) {
    base::TemporaryFolder folder;
    // Lengths around the scratch buffer's size, where pieces split.
    const size_t piece = base::ScratchBuffer().size();
    struct Case {
        size_t length;
        int64_t limit;
    } cases[] = {{0, -1},
                 {1, -1},
                 {piece - 1, -1},
                 {piece, -1},
                 {3 * piece + 5, -1},
                 {3 * piece + 5, 0},
                 {3 * piece + 5, 10},
                 {3 * piece + 5, int64_t(piece) + 1},
                 {100, 1000}};
    for (const auto& c : cases) {
        const std::string bytes = Pattern(c.length);
        base::WriteFileAtomic(folder / "f", bytes);
        base::SequentialFile file(folder / "f");
        EXPECT_EQ(file.Length(), static_cast<int64_t>(c.length));
        // substr stops at the end of the string, so a limit of 1000 on 100 bytes expects all 100,
        // just as the file should give.
        const std::string expected = c.limit < 0 ? bytes : bytes.substr(0, static_cast<size_t>(c.limit));
        EXPECT_EQ(Collect(file, c.limit), expected) << c.length << " " << c.limit;
        EXPECT_EQ(file.Position(), static_cast<int64_t>(expected.size()));
    }
}

TEST(SequentialFileTest, ReadingGoesOnFromWhereItStopped) {
    base::TemporaryFolder folder;
    base::WriteFileAtomic(folder / "f", "0123456789");
    base::SequentialFile file(folder / "f");
    uint8_t two[2];
    ASSERT_EQ(file.Read(two, 2), 2u);
    EXPECT_EQ(Collect(file, 3), "234");
    EXPECT_EQ(Collect(file, -1), "56789");
    EXPECT_EQ(file.Read(two, 2), 0u);
}

TEST(SequentialFileTest, RangesAreReadWithoutMovingThePositionAndFromSeveralThreads) {
    base::TemporaryFolder folder;
    const std::string bytes = Pattern(5 << 20);
    base::WriteFileAtomic(folder / "f", bytes);
    const base::SequentialFile file(folder / "f");
    std::vector<std::string> parts(4);
    std::vector<std::thread> threads;
    const size_t quarter = bytes.size() / 4;
    for (size_t i = 0; i < parts.size(); ++i) {
        // `i` is captured by value because the loop changes it while the threads run. `parts`
        // already has its four elements, so each thread appends to its own string and none of them
        // moves.
        threads.emplace_back([&, i] {
            file.ForEachPieceAt(int64_t(i * quarter), int64_t(quarter),
                                [&](const uint8_t* data, size_t size) {
                                    parts[i].append(reinterpret_cast<const char*>(data), size);
                                });
        });
    }
    for (auto& thread : threads) thread.join();
    for (size_t i = 0; i < parts.size(); ++i) EXPECT_EQ(parts[i], bytes.substr(i * quarter, quarter)) << i;
    EXPECT_EQ(file.Position(), 0);
    // A range past the end stops at the end.
    std::string tail;
    EXPECT_EQ(file.ForEachPieceAt(int64_t(bytes.size()) - 3, 100,
                                  [&](const uint8_t* data, size_t size) {
                                      tail.append(reinterpret_cast<const char*>(data), size);
                                  }),
              3);
    EXPECT_EQ(tail, bytes.substr(bytes.size() - 3));
}

TEST(SequentialFileTest, WhatIsNoReadableRegularFileIsRefusedWithoutWaiting) {
    base::TemporaryFolder folder;
    base::CreateDirectories(folder / "dir");
    // Opening a FIFO for reading normally blocks until a writer comes, so a constructor that
    // waited would hang this test. /dev/zero opens at once but never ends.
    ASSERT_EQ(::mkfifo((folder / "fifo").c_str(), 0600), 0);
    for (const std::string& path :
         {folder / "missing", folder / "dir", folder / "fifo", std::string("/dev/zero")}) {
        EXPECT_THROW(base::SequentialFile file(path), std::system_error) << path;
    }
}

TEST(SequentialFileTest, AFailingConsumerEndsTheReadingAndReachesTheCaller) {
    base::TemporaryFolder folder;
    base::WriteFileAtomic(folder / "f", Pattern(3 << 20));
    base::SequentialFile file(folder / "f");
    // This lease ends with the statement, so ForEachPiece can take the same buffer. The address is
    // kept just to compare it after the exception.
    const uint8_t* threadBuffer = base::ScratchBuffer().data();
    int calls = 0;
    EXPECT_THROW(file.ForEachPiece([&](const uint8_t*, size_t) {
        if (++calls == 2) throw std::runtime_error("stop");
    }),
                 std::runtime_error);
    EXPECT_EQ(calls, 2);
    // The scratch buffer was given back: the next lease gets the thread's own.
    EXPECT_EQ(base::ScratchBuffer().data(), threadBuffer);
}

}  // namespace

}  // namespace rovane::base
