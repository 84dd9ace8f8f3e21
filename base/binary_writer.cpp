#include "base/binary_writer.h"

#include <fcntl.h>
#include <sys/sendfile.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <stdexcept>
#include <system_error>

#include "base/binary_reader.h"
#include "base/format.h"
#include "base/io_buffer.h"
#include "base/utf8.h"

namespace rovane::base {
namespace {

[[noreturn]] void ThrowErrno(const char* what) {
    throw std::system_error(errno, std::generic_category(), what);
}

// Kernel copies may be refused for this pair of files; the next method is then tried.
bool CopyRefused(int err) {
    return err == EXDEV || err == ENOSYS || err == EINVAL || err == EOPNOTSUPP || err == EBADF ||
           err == EPERM || err == ETXTBSY;
}

// The most one kernel call is asked to copy; a range of 2.5 GiB takes at least three rounds.
constexpr size_t KERNEL_CHUNK = size_t(1) << 30;

}  // namespace

BinaryWriter::BinaryWriter() = default;

BinaryWriter::BinaryWriter(int fd) : _fd(fd), _buffer(std::make_unique<IoBuffer>(BUFFER_SIZE)) {}

BinaryWriter BinaryWriter::CreateFile(const std::string& path) {
    int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd < 0)
        throw std::system_error(errno, std::generic_category(), Format("Could not create file '{0}'", path));
    return BinaryWriter(fd);
}

BinaryWriter::BinaryWriter(BinaryWriter&& other) noexcept
    : _fd(other._fd),
      _buffer(std::move(other._buffer)),
      _pending(other._pending),
      _position(other._position),
      _writebackStart(other._writebackStart),
      _memory(std::move(other._memory)) {
    other._fd = -1;
    other._pending = 0;
}

BinaryWriter::~BinaryWriter() {
    if (_fd >= 0) ::close(_fd);
}

void BinaryWriter::WriteToFile(const char* bytes, size_t count) {
    while (count > 0) {
        ssize_t n = ::write(_fd, bytes, count);
        if (n < 0) {
            if (errno == EINTR) continue;
            ThrowErrno("write");
        }
        // write may accept only part of the bytes, so the loop goes on with the rest.
        bytes += n;
        count -= static_cast<size_t>(n);
    }
}

void BinaryWriter::WriteBytes(const void* bytes, size_t count) {
    auto* data = static_cast<const char*>(bytes);
    _position += static_cast<int64_t>(count);
    if (_fd < 0) {
        _memory.append(data, count);
        return;
    }
    if (_pending + count <= _buffer->size()) {
        std::memcpy(_buffer->data() + _pending, data, count);
        _pending += count;
        return;
    }
    // Older bytes must reach the file first. Data that would fill the buffer is then written
    // directly, and smaller data starts a new one: with 1 MiB of buffer and 900 KiB pending, a 200
    // KiB write flushes the 900 and keeps the 200.
    Flush();
    if (count >= _buffer->size()) {
        WriteToFile(data, count);
    } else {
        std::memcpy(_buffer->data(), data, count);
        _pending = count;
    }
}

void BinaryWriter::WriteByte(uint8_t value) {
    WriteBytes(&value, 1);
}

void BinaryWriter::WriteInt32(int32_t value) {
    auto v = static_cast<uint32_t>(value);
    unsigned char bytes[4] = {uint8_t(v), uint8_t(v >> 8), uint8_t(v >> 16), uint8_t(v >> 24)};
    WriteBytes(bytes, sizeof bytes);
}

void BinaryWriter::WriteInt64(int64_t value) {
    auto v = static_cast<uint64_t>(value);
    unsigned char bytes[8];
    for (int i = 0; i < 8; ++i) bytes[i] = uint8_t(v >> (8 * i));
    WriteBytes(bytes, sizeof bytes);
}

void BinaryWriter::WriteString(std::string_view text) {
    if (!IsValidUtf8(text))
        throw std::invalid_argument("The string is not valid UTF-8 and cannot be written.");
    if (text.size() > 0x7FFFFFFF) throw std::invalid_argument("The string is too long to be written.");
    unsigned char prefix[5];
    size_t used = 0;
    auto length = static_cast<uint32_t>(text.size());
    while (length >= 0x80) {
        prefix[used++] = static_cast<unsigned char>(length | 0x80);
        length >>= 7;
    }
    prefix[used++] = static_cast<unsigned char>(length);
    WriteBytes(prefix, used);
    WriteBytes(text.data(), text.size());
}

void BinaryWriter::CopyThroughBuffer(int fd, int64_t offset, int64_t count) {
    ScratchBuffer chunk;
    while (count > 0) {
        size_t want = static_cast<size_t>(std::min<int64_t>(count, int64_t(chunk.size())));
        ssize_t n = ::pread(fd, chunk.data(), want, offset);
        if (n < 0) {
            if (errno == EINTR) continue;
            ThrowErrno("read");
        }
        // The source ended before count bytes were read; those already copied stay in the output.
        if (n == 0) throw EndOfStreamError();
        WriteBytes(chunk.data(), static_cast<size_t>(n));
        offset += n;
        count -= n;
    }
}

void BinaryWriter::CopyFromFile(int fd, int64_t offset, int64_t count) {
    if (count < 0 || offset < 0) throw std::invalid_argument("negative copy range");
    if (_fd < 0 || count < int64_t(64 * 1024)) {
        CopyThroughBuffer(fd, offset, count);
        return;
    }
    Flush();
    bool useCopyRange = true;
    while (count > 0) {
        size_t want = static_cast<size_t>(std::min<int64_t>(count, int64_t(KERNEL_CHUNK)));
        off_t from = offset;
        ssize_t n = useCopyRange ? ::copy_file_range(fd, &from, _fd, nullptr, want, 0)
                                 : ::sendfile(_fd, fd, &from, want);
        if (n < 0) {
            if (errno == EINTR) continue;
            if (!CopyRefused(errno)) ThrowErrno(useCopyRange ? "copy_file_range" : "sendfile");
            if (useCopyRange) {
                useCopyRange = false;
                continue;
            }
            CopyThroughBuffer(fd, offset, count);
            return;
        }
        if (n == 0) throw EndOfStreamError();
        offset += n;
        count -= n;
        _position += n;
    }
}

void BinaryWriter::Flush() {
    if (_fd < 0 || _pending == 0) return;
    size_t pending = _pending;
    // Cleared before writing, so that after a failed write a later Flush does not send the same
    // bytes again.
    _pending = 0;
    WriteToFile(reinterpret_cast<const char*>(_buffer->data()), pending);
}

void BinaryWriter::StartWriteback() {
    if (_fd < 0) return;
    Flush();
    // A length of 0 would mean "to the end of the file" to sync_file_range, so an empty range is
    // skipped. The result is ignored because this is only a head start; Sync reports failures.
    if (_position > _writebackStart)
        ::sync_file_range(_fd, _writebackStart, _position - _writebackStart, SYNC_FILE_RANGE_WRITE);
    _writebackStart = _position;
}

void BinaryWriter::Sync() {
    Flush();
    if (_fd >= 0 && ::fsync(_fd) != 0) ThrowErrno("fsync");
}

void BinaryWriter::Close() {
    if (_fd < 0) return;
    Flush();
    int fd = _fd;
    // Cleared before close, so the destructor cannot close the descriptor again even when this
    // throws. Linux releases it even on EINTR, so that is not treated as a failure.
    _fd = -1;
    if (::close(fd) != 0 && errno != EINTR) ThrowErrno("close");
}

}  // namespace rovane::base
