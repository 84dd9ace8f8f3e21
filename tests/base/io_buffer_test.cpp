/*
 * Checks page-sized I/O buffers and the leases a thread takes on its own scratch buffer. A lease
 * lasts as long as its object: a later lease gets the same memory once the earlier one has ended,
 * and a different block while that one is still held. The tests compare addresses to tell the
 * buffers apart.
 */
#include "base/io_buffer.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <thread>

namespace rovane::base {

namespace {

TEST(IoBufferTest, SizesAreWholePagesAndTheMemoryIsPageAligned) {
    const size_t page = base::IoBuffer::PageSize();
    // `size` is `asked` rounded up to whole pages, and asking for 0 still gives one page. With
    // 4096-byte pages, 4097 becomes 8192.
    struct Case {
        size_t asked;
        size_t size;
    } cases[] = {{0, page},
                 {1, page},
                 {page, page},
                 {page + 1, 2 * page},
                 {base::IoBuffer::DEFAULT_SIZE, base::IoBuffer::DEFAULT_SIZE}};
    for (const auto& c : cases) {
        base::IoBuffer buffer(c.asked);
        EXPECT_EQ(buffer.size(), c.size) << c.asked;
        EXPECT_EQ(reinterpret_cast<uintptr_t>(buffer.data()) % page, 0u) << c.asked;
        // The whole block is usable.
        buffer.data()[buffer.size() - 1] = 7;
        EXPECT_EQ(buffer.data()[buffer.size() - 1], 7);
    }
}

TEST(ScratchBufferTest, EveryLeaseOfAThreadReusesOneBuffer) {
    const uint8_t* first = nullptr;
    {
        base::ScratchBuffer lease;
        first = lease.data();
        EXPECT_GE(lease.size(), base::IoBuffer::DEFAULT_SIZE);
    }
    base::ScratchBuffer again;
    EXPECT_EQ(again.data(), first);
}

TEST(ScratchBufferTest, ANestedLeaseGetsItsOwnBuffer) {
    base::ScratchBuffer outer;
    outer.data()[0] = 42;
    {
        base::ScratchBuffer inner;
        EXPECT_NE(inner.data(), outer.data());
        inner.data()[0] = 1;
    }
    EXPECT_EQ(outer.data()[0], 42);
    // The thread's buffer is free again once the outer lease ends, not before.
    base::ScratchBuffer second;
    EXPECT_NE(second.data(), outer.data());
}

TEST(ScratchBufferTest, ThreadsDoNotShareTheirBuffers) {
    base::ScratchBuffer mine;
    // Kept for comparison, not for reading: the lease behind it has ended by the time join
    // returns.
    const uint8_t* theirs = nullptr;
    std::thread([&] {
        base::ScratchBuffer lease;
        theirs = lease.data();
    }).join();
    EXPECT_NE(theirs, mine.data());
}

}  // namespace

}  // namespace rovane::base
