/*
 * Reads a regular file through one descriptor, in pieces no larger than the thread's scratch
 * buffer. Both read paths end in ReadAt, where a negative offset means the descriptor's own
 * position and any other offset leaves that position alone. _position mirrors the descriptor, so
 * whoever reads with a negative offset must advance it.
 */
#include "base/sequential_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <system_error>

#include "base/format.h"
#include "base/io_buffer.h"

namespace rovane::base {
namespace {

// Small files are read in one or two pieces: the hint would cost more than it gains.
constexpr int64_t READ_AHEAD_HINT_FROM = int64_t(4) << 20;

}  // namespace

SequentialFile::SequentialFile(const std::string& path) : _path(path) {
    _fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (_fd < 0)
        throw std::system_error(errno, std::generic_category(), Format("Could not open file '{0}'", path));
    struct stat status {};
    if (::fstat(_fd, &status) != 0) {
        // Saved first, because close may change errno. The descriptor is closed by hand since the
        // destructor doesn't run when a constructor throws.
        int error = errno;
        ::close(_fd);
        throw std::system_error(error, std::generic_category(), Format("Could not read '{0}'", path));
    }
    if (!S_ISREG(status.st_mode)) {
        ::close(_fd);
        throw std::system_error(EINVAL, std::generic_category(), Format("'{0}' is not a regular file", path));
    }
    // A regular file reads the same with O_NONBLOCK set, so it stays set.
    _length = static_cast<int64_t>(status.st_size);
    if (_length >= READ_AHEAD_HINT_FROM) ::posix_fadvise(_fd, 0, 0, POSIX_FADV_SEQUENTIAL);
}

SequentialFile::~SequentialFile() {
    if (_fd >= 0) ::close(_fd);
}

size_t SequentialFile::ReadAt(uint8_t* destination, size_t count, int64_t offset) const {
    for (;;) {
        ssize_t n = offset < 0 ? ::read(_fd, destination, count) : ::pread(_fd, destination, count, offset);
        // A signal that arrives before any byte is read is no failure; the same read is tried
        // again.
        if (n < 0 && errno == EINTR) continue;
        if (n < 0)
            throw std::system_error(errno, std::generic_category(), Format("Could not read '{0}'", _path));
        return static_cast<size_t>(n);
    }
}

size_t SequentialFile::Read(uint8_t* destination, size_t count) {
    size_t n = ReadAt(destination, count, -1);
    _position += static_cast<int64_t>(n);
    return n;
}

int64_t SequentialFile::Pieces(PieceCall call, void* context, int64_t offset, int64_t limit) const {
    ScratchBuffer buffer;
    int64_t done = 0;
    while (limit < 0 || done < limit) {
        size_t want = buffer.size();
        // With a 1 MiB buffer, a limit of 2500000 gives pieces of 1048576, 1048576 and 402848
        // bytes if each read is filled; a short read only makes more pieces.
        if (limit >= 0 && static_cast<int64_t>(want) > limit - done) want = static_cast<size_t>(limit - done);
        size_t got = ReadAt(buffer.data(), want, offset < 0 ? -1 : offset + done);
        // Advanced before the call, so that _position still matches the descriptor when the
        // consumer throws.
        if (offset < 0) _position += static_cast<int64_t>(got);
        if (got == 0) break;
        call(context, buffer.data(), got);
        done += static_cast<int64_t>(got);
    }
    return done;
}

}  // namespace rovane::base
