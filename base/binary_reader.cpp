/*
 * Reads bytes, little-endian integers and length-prefixed strings from memory or from a file. The
 * unread window runs from _cursor to _end, and _position is the absolute offset of _cursor, so the
 * two must advance together. For files, Refill loads the next window with pread at _position,
 * which leaves the descriptor's own offset untouched. A memory reader has a single window and no
 * descriptor, so an empty window there means the end.
 */
#include "base/binary_reader.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <system_error>

#include "base/format.h"
#include "base/utf8.h"

namespace rovane::base {

// The bytes are viewed, not copied, and must outlive the reader.
BinaryReader::BinaryReader(std::string_view bytes)
    : _cursor(bytes.data()),
      _end(bytes.data() + bytes.size()),
      _length(static_cast<int64_t>(bytes.size())),
      _memory(bytes) {}

// The reader takes over the descriptor and closes it in its destructor unless it is released or
// moved away first.
BinaryReader::BinaryReader(int fd, int64_t length) : _fd(fd), _length(length) {}

BinaryReader BinaryReader::OpenFile(const std::string& path) {
    int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        throw std::system_error(errno, std::generic_category(), Format("Could not open file '{0}'", path));
    struct stat info {};
    if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
        // The code is taken before close, which may overwrite errno. A directory can be opened for
        // reading without an error, so EISDIR is supplied here.
        int err = S_ISDIR(info.st_mode) ? EISDIR : errno;
        ::close(fd);
        throw std::system_error(err, std::generic_category(), Format("Could not open file '{0}'", path));
    }
    return BinaryReader(fd, static_cast<int64_t>(info.st_size));
}

// The window pointers stay valid because moving the unique_ptr keeps the buffer at its address.
BinaryReader::BinaryReader(BinaryReader&& other) noexcept
    : _fd(other._fd),
      _buffer(std::move(other._buffer)),
      _cursor(other._cursor),
      _end(other._end),
      _position(other._position),
      _length(other._length),
      _memory(other._memory) {
    // Leaves one owner, so the descriptor is closed once.
    other._fd = -1;
    other._cursor = other._end = nullptr;
}

BinaryReader::~BinaryReader() {
    if (_fd >= 0) ::close(_fd);
}

// The caller must close the returned descriptor. The reader is left at its end, with an empty
// window and its length cut to the current position. A memory reader or a second call gives -1.
int BinaryReader::ReleaseFileDescriptor() {
    int fd = _fd;
    if (fd < 0) return -1;
    _fd = -1;
    _cursor = _end = _buffer.get();
    _length = _position;
    return fd;
}

// Call only with an empty window, since the buffer is overwritten from _position on. False means
// the end of the data; a read error throws.
bool BinaryReader::Refill() {
    if (_fd < 0) return false;
    for (;;) {
        // Readers that only hand their file to kernel copies never need it.
        if (!_buffer) _buffer = std::make_unique_for_overwrite<char[]>(BUFFER_SIZE);
        ssize_t n = ::pread(_fd, _buffer.get(), BUFFER_SIZE, _position);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) throw std::system_error(errno, std::generic_category(), "read");
        _cursor = _buffer.get();
        _end = _cursor + n;
        return n > 0;
    }
}

// May return fewer bytes than asked: with 10 left in the window, a request for 16 gets 10, and
// ReadBytes loops for the other 6. Zero for a nonzero count means the end.
size_t BinaryReader::ReadSome(void* destination, size_t count) {
    if (count == 0) return 0;
    if (Available() == 0) {
        // Large reads bypass the buffer.
        if (_fd >= 0 && count >= BUFFER_SIZE) {
            for (;;) {
                ssize_t n = ::pread(_fd, destination, count, _position);
                if (n < 0 && errno == EINTR) continue;
                if (n < 0) throw std::system_error(errno, std::generic_category(), "read");
                _position += n;
                // The buffer no longer holds the bytes just before _position:
                // empty the window, or a Seek back would land on stale bytes.
                _cursor = _end = _buffer.get();
                return static_cast<size_t>(n);
            }
        }
        if (!Refill()) return 0;
    }
    size_t n = std::min(count, Available());
    std::memcpy(destination, _cursor, n);
    _cursor += n;
    _position += static_cast<int64_t>(n);
    return n;
}

// If the data ends early, the bytes read so far are already in the destination and the position
// has moved past them.
void BinaryReader::ReadBytes(void* destination, size_t count) {
    auto* out = static_cast<char*>(destination);
    while (count > 0) {
        size_t n = ReadSome(out, count);
        if (n == 0) throw EndOfStreamError();
        out += n;
        count -= n;
    }
}

uint8_t BinaryReader::ReadByte() {
    if (Available() == 0 && !Refill()) throw EndOfStreamError();
    ++_position;
    return static_cast<uint8_t>(*_cursor++);
}

void BinaryReader::ReadSmall(unsigned char* destination, size_t count) {
    // Numbers mostly lie whole in the current window.
    if (Available() < count) {
        // ReadBytes joins a number that is split across two windows.
        ReadBytes(destination, count);
        return;
    }
    std::memcpy(destination, _cursor, count);
    _cursor += count;
    _position += static_cast<int64_t>(count);
}

int32_t BinaryReader::ReadInt32() {
    unsigned char bytes[4];
    ReadSmall(bytes, sizeof bytes);
    // Assembled from unsigned bytes, lowest first, so the result does not depend on the machine's
    // byte order: 01 02 00 00 gives 513.
    uint32_t value =
        uint32_t(bytes[0]) | uint32_t(bytes[1]) << 8 | uint32_t(bytes[2]) << 16 | uint32_t(bytes[3]) << 24;
    return static_cast<int32_t>(value);
}

int64_t BinaryReader::ReadInt64() {
    unsigned char bytes[8];
    ReadSmall(bytes, sizeof bytes);
    uint64_t value = 0;
    // Starts at the highest byte, so each shift makes room for the next lower one.
    for (int i = 7; i >= 0; --i) value = value << 8 | bytes[i];
    return static_cast<int64_t>(value);
}

std::string BinaryReader::ReadString() {
    // Short strings whose prefix and bytes lie in the current window are
    // taken from it in one piece.
    if (Available() > 0 && !(static_cast<uint8_t>(*_cursor) & 0x80) &&
        static_cast<size_t>(static_cast<uint8_t>(*_cursor)) < Available()) {
        // A prefix below 0x80 is the whole length. The strict comparison leaves room for the
        // prefix itself: length 5 needs 6 available bytes.
        const size_t length = static_cast<uint8_t>(*_cursor);
        std::string text(_cursor + 1, length);
        _cursor += 1 + length;
        _position += static_cast<int64_t>(1 + length);
        if (!IsValidUtf8(text)) return SanitizeUtf8(text);
        return text;
    }
    uint64_t length = 0;
    for (int shift = 0;; shift += 7) {
        // Five bytes of 7 bits use shifts 0 to 28, so a sixth byte is refused before it is read.
        if (shift == 35)
            throw InvalidDataError("Too many bytes in what should have been a 7-bit encoded integer.");
        uint8_t part = ReadByte();
        // The bytes AC 02 give 44 + (2 << 7) = 300.
        length |= uint64_t(part & 0x7F) << shift;
        if (!(part & 0x80)) break;
    }
    // Five groups can hold up to 35 bits, more than a signed 32-bit length.
    if (length > 0x7FFFFFFF) throw InvalidDataError(Format("Invalid string length {0}.", length));
    // Checked before the string is allocated, so a damaged prefix cannot request up to 2 GB for
    // data that is not there.
    if (static_cast<int64_t>(length) > Remaining())
        throw EndOfStreamError(Format(
            "Unable to read beyond the end of the stream: a string of {0} bytes at position {1}, {2} left.",
            length, _position, Remaining()));
    std::string text(static_cast<size_t>(length), '\0');
    ReadBytes(text.data(), text.size());
    // The position has moved by the stored byte count, whatever length the sanitized text has.
    if (!IsValidUtf8(text)) return SanitizeUtf8(text);
    return text;
}

void BinaryReader::Seek(int64_t position) {
    if (position < 0) throw std::invalid_argument("negative seek position");
    if (_fd < 0) {
        // The pointer is clamped to the data while _position keeps the requested value, so seeking
        // past the end succeeds and the next read fails.
        size_t at = static_cast<size_t>(std::min<int64_t>(position, _length));
        _cursor = _memory.data() + at;
        _position = position;
        if (position > _length) _cursor = _end;  // reads past the end fail
        return;
    }
    // With the cursor 100 bytes into the buffer at position 4196, the window starts at 4096. A
    // target inside it only moves the cursor and needs no new read.
    int64_t windowStart = _position - static_cast<int64_t>(_cursor - _buffer.get());
    int64_t windowEnd = _position + static_cast<int64_t>(Available());
    if (position >= windowStart && position <= windowEnd) {
        _cursor = _buffer.get() + (position - windowStart);
    } else {
        // An empty window makes the next read fetch from the new position.
        _cursor = _end = _buffer.get();
    }
    _position = position;
}

}  // namespace rovane::base
