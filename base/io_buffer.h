// IoBuffer: a page-aligned block of memory for file reads and copies. It is
// allocated once and never zero-filled (every read overwrites what it uses),
// so a loop that reads a file piece by piece costs the reads and nothing
// else, and its size stays small enough for the pieces to be hashed or
// written while they are still in the processor's cache.
//
// ScratchBuffer lends the calling thread's buffer for the length of a scope:
// every read of that thread reuses the same memory. A nested lease (a read
// inside a read) gets a buffer of its own instead of the one in use. The
// buffer owns its memory; a lease must end on the thread that took it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>

namespace rovane::base {

class IoBuffer {
  public:
    // Large enough that a read is worth its system call, small enough to stay
    // in a core's cache while the piece is used.
    static constexpr size_t DEFAULT_SIZE = 1 << 20;

    // `size` is rounded up to whole pages. Throws std::bad_alloc.
    explicit IoBuffer(size_t size = DEFAULT_SIZE);
    IoBuffer(IoBuffer&&) noexcept = default;
    IoBuffer& operator=(IoBuffer&&) noexcept = default;
    IoBuffer(const IoBuffer&) = delete;
    IoBuffer& operator=(const IoBuffer&) = delete;

    uint8_t* data() const { return _memory.get(); }
    size_t size() const { return _size; }

    static size_t PageSize();

  private:
    struct Release {
        void operator()(uint8_t* memory) const;
    };
    std::unique_ptr<uint8_t, Release> _memory;
    size_t _size = 0;
};

class ScratchBuffer {
  public:
    ScratchBuffer();
    ~ScratchBuffer();
    ScratchBuffer(const ScratchBuffer&) = delete;
    ScratchBuffer& operator=(const ScratchBuffer&) = delete;

    uint8_t* data() const { return _buffer->data(); }
    size_t size() const { return _buffer->size(); }

  private:
    IoBuffer* _buffer;
    // Set when the thread's buffer was in use and this lease made its own.
    std::unique_ptr<IoBuffer> _own;
};

}  // namespace rovane::base
