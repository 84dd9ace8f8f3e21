// SequentialFile: a regular file read from its start to its end (or one byte
// range of it) piece by piece through the calling thread's scratch buffer
// (io_buffer.h), for hashing and copying. Nothing is read whole into memory
// and no buffer is allocated per file. Only regular files are read: the file
// is opened without blocking, so a FIFO without a writer or a device that
// never ends is refused instead of holding the caller. Owns its descriptor.
// One thread reads from the current position; ranges (ForEachPieceAt) may be
// read by several threads at once, each through its own scratch buffer.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <type_traits>

namespace rovane::base {

class SequentialFile {
  public:
    // Throws std::system_error when `path` cannot be opened or is not a
    // regular file.
    explicit SequentialFile(const std::string& path);
    ~SequentialFile();
    SequentialFile(const SequentialFile&) = delete;
    SequentialFile& operator=(const SequentialFile&) = delete;

    // The length when the file was opened.
    int64_t Length() const { return _length; }
    // Bytes read so far from the current position.
    int64_t Position() const { return _position; }

    // Up to `count` bytes at the current position; 0 only at the end.
    // Throws std::system_error when the read fails.
    size_t Read(uint8_t* destination, size_t count);

    // Calls consume(const uint8_t* data, size_t size) for every piece from
    // the current position to the end, or for `limit` bytes when it is not
    // negative (fewer when the file ends first), in order. Returns the bytes
    // consumed. A failed read, or an exception from `consume`, ends the
    // reading and reaches the caller.
    template <typename Consume>
    int64_t ForEachPiece(Consume&& consume, int64_t limit = -1) {
        return Pieces(&Call<Consume>, Context(consume), -1, limit);
    }
    // The same for `length` bytes from `offset`, without moving the current
    // position; safe to call from several threads at once.
    template <typename Consume>
    int64_t ForEachPieceAt(int64_t offset, int64_t length, Consume&& consume) const {
        return Pieces(&Call<Consume>, Context(consume), offset, length);
    }

  private:
    using PieceCall = void (*)(void* context, const uint8_t* data, size_t size);
    template <typename Consume>
    static void Call(void* context, const uint8_t* data, size_t size) {
        (*static_cast<std::remove_reference_t<Consume>*>(context))(data, size);
    }
    template <typename Consume>
    static void* Context(Consume& consume) {
        return const_cast<void*>(static_cast<const void*>(&consume));
    }
    // From the current position when `offset` is negative.
    int64_t Pieces(PieceCall call, void* context, int64_t offset, int64_t limit) const;
    size_t ReadAt(uint8_t* destination, size_t count, int64_t offset) const;

    std::string _path;
    int _fd = -1;
    int64_t _length = 0;
    mutable int64_t _position = 0;
};

}  // namespace rovane::base
