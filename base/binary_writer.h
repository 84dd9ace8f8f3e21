// Writes little-endian integers and 7-bit length-prefixed UTF-8 strings, into
// memory or into a file (through a large buffer). Also copies byte ranges from
// another open file straight into the output, in the kernel where it can
// (copy_file_range, then sendfile, then read/write), for fast rebuilds of
// large data files. Failures throw: std::system_error for the file system,
// std::invalid_argument for a string that is not valid UTF-8 (nothing of it is
// written). A writer owns its open file. One thread at a time.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace rovane::base {

class IoBuffer;

class BinaryWriter {
  public:
    // Collects the bytes in memory (see Bytes()).
    BinaryWriter();
    // Creates or truncates `path`; throws std::system_error when it cannot.
    static BinaryWriter CreateFile(const std::string& path);

    BinaryWriter(BinaryWriter&& other) noexcept;
    BinaryWriter& operator=(BinaryWriter&& other) = delete;
    BinaryWriter(const BinaryWriter&) = delete;
    BinaryWriter& operator=(const BinaryWriter&) = delete;
    // Closes the file without flushing: call Close() to keep what was written.
    ~BinaryWriter();

    void WriteByte(uint8_t value);
    void WriteInt32(int32_t value);
    void WriteInt64(int64_t value);
    void WriteString(std::string_view text);
    void WriteBytes(const void* bytes, size_t count);
    // Appends `count` bytes of the file `fd` starting at `offset`. Throws
    // EndOfStreamError when the source holds fewer bytes.
    void CopyFromFile(int fd, int64_t offset, int64_t count);

    // Bytes written so far.
    int64_t Position() const { return _position; }
    void Flush();
    // Flushes and asks the kernel to start writing what was written since
    // the last call to the disk, without waiting: a later Sync() then has
    // little left to do, and large copies overlap with the disk's writes.
    void StartWriteback();
    // Flushes and makes the file's content durable (fsync).
    void Sync();
    // Flushes and closes; throws when the last bytes cannot be written.
    void Close();

    // The bytes of a memory writer.
    const std::string& Bytes() const { return _memory; }

  private:
    explicit BinaryWriter(int fd);
    void WriteToFile(const char* bytes, size_t count);
    void CopyThroughBuffer(int fd, int64_t offset, int64_t count);

    static constexpr size_t BUFFER_SIZE = 1 << 20;

    int _fd = -1;
    std::unique_ptr<IoBuffer> _buffer;  // file writers: pending bytes
    size_t _pending = 0;
    int64_t _position = 0;
    int64_t _writebackStart = 0;
    std::string _memory;
};

}  // namespace rovane::base
