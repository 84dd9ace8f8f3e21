// Reads the little-endian integers and 7-bit length-prefixed UTF-8 strings of
// the system's binary files, from memory or from a file (buffered pread).
// Every read is checked against what is left in the source: reading past the
// end throws EndOfStreamError and a damaged length prefix throws
// InvalidDataError, so garbage input never causes a huge allocation.
// A reader owns its open file (memory readers only view their bytes, which
// must outlive them). One thread at a time.
#pragma once

#include <cstdint>
#include <memory>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace rovane::base {

// A read needed more bytes than the source holds (a truncated file).
class EndOfStreamError : public std::runtime_error {
  public:
    EndOfStreamError() : std::runtime_error("Unable to read beyond the end of the stream.") {}
    explicit EndOfStreamError(const std::string& what) : std::runtime_error(what) {}
};

// The bytes do not form a valid value (a length prefix longer than 5 bytes,
// a negative count, a length that cannot be right).
class InvalidDataError : public std::runtime_error {
  public:
    using std::runtime_error::runtime_error;
};

class BinaryReader {
  public:
    // Reads `bytes` in place; the bytes must outlive the reader.
    explicit BinaryReader(std::string_view bytes);
    // Opens `path` for reading; throws std::system_error when it cannot.
    static BinaryReader OpenFile(const std::string& path);

    BinaryReader(BinaryReader&& other) noexcept;
    BinaryReader& operator=(BinaryReader&& other) = delete;
    BinaryReader(const BinaryReader&) = delete;
    BinaryReader& operator=(const BinaryReader&) = delete;
    ~BinaryReader();

    uint8_t ReadByte();
    int32_t ReadInt32();
    int64_t ReadInt64();
    // A 7-bit length-prefixed string; invalid UTF-8 comes back with each bad
    // sequence replaced by U+FFFD.
    std::string ReadString();
    // Exactly `count` bytes, or EndOfStreamError (the position is then unspecified).
    void ReadBytes(void* destination, size_t count);
    // Up to `count` bytes; 0 only at the end of the source.
    size_t ReadSome(void* destination, size_t count);

    int64_t Position() const { return _position; }
    // The size of the source when it was opened.
    int64_t Length() const { return _length; }
    int64_t Remaining() const { return _length - _position; }
    void Seek(int64_t position);

    // The open file for kernel-side copies; -1 for a memory reader.
    int FileDescriptor() const { return _fd; }
    // Hands the open file to the caller, who closes it; the reader then
    // reads nothing more. -1 for a memory reader.
    int ReleaseFileDescriptor();

  private:
    BinaryReader(int fd, int64_t length);
    size_t Available() const { return static_cast<size_t>(_end - _cursor); }
    // ReadBytes for a few bytes.
    void ReadSmall(unsigned char* destination, size_t count);
    bool Refill();

    static constexpr size_t BUFFER_SIZE = 64 * 1024;

    int _fd = -1;
    std::unique_ptr<char[]> _buffer;  // file readers: made at the first buffered read
    const char* _cursor = nullptr;    // next unread byte of the current window
    const char* _end = nullptr;       // end of the current window
    int64_t _position = 0;            // source position of _cursor
    int64_t _length = 0;
    std::string_view _memory;
};

}  // namespace rovane::base
