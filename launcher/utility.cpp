/*
 * Computes CRC-32 and MD5 digests and renders them as lower-case hex text, apart from one call
 * that returns the CRC-32 as a number. Streams and files are fed to a running digest in pieces, so
 * memory use does not grow with their size, while spans and texts are hashed in one go. Texts
 * first pass through a UTF-8 check, so ill-formed input is hashed in its sanitized form. Failures
 * to read or to digest are thrown, so a returned hash covers the input up to its reported end.
 */
#include "launcher/utility.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <openssl/evp.h>
#include <unistd.h>

#include <cerrno>
#include <memory>
#include <stdexcept>
#include <system_error>
#include <vector>

#include "base/format.h"
#include "base/utf8.h"
#include "launcher/crc32.h"

namespace Rovane::Core {
namespace {

constexpr size_t READ_PIECE = 1 << 20;

// The span only borrows the text's storage, so the text must outlive it.
std::span<const uint8_t> AsBytes(std::string_view text) {
    return {reinterpret_cast<const uint8_t*>(text.data()), text.size()};
}

// Calls `consume(data, size)` for every piece of the stream up to its end.
template <typename Consume>
void ReadPieces(std::istream& stream, Consume&& consume) {
    std::vector<char> piece(READ_PIECE);
    while (stream) {
        stream.read(piece.data(), static_cast<std::streamsize>(piece.size()));
        // The last read usually comes up short and sets the fail bit, yet its bytes still count:
        // with 1.5 MiB of input, the second pass delivers 512 KiB before the loop ends.
        auto got = stream.gcount();
        if (got > 0) consume(piece.data(), static_cast<size_t>(got));
    }
    // Reaching the end sets the fail bit too, so only the bad bit tells a real read error from a
    // normal finish.
    if (stream.bad()) throw std::runtime_error("The stream could not be read.");
}

class Md5 {
public:
    Md5() : _context(EVP_MD_CTX_new(), EVP_MD_CTX_free) {
        if (!_context || EVP_DigestInit_ex(_context.get(), EVP_md5(), nullptr) != 1)
            throw std::runtime_error("MD5 is not available.");
    }
    void Update(const void* data, size_t size) {
        if (EVP_DigestUpdate(_context.get(), data, size) != 1) throw std::runtime_error("MD5 update failed.");
    }
    // Ends the digest: the context is not initialised again, so no update may follow.
    std::string Final() {
        unsigned char digest[EVP_MAX_MD_SIZE];
        unsigned int size = 0;
        if (EVP_DigestFinal_ex(_context.get(), digest, &size) != 1) throw std::runtime_error("MD5 final failed.");
        return Utility::ToHash({digest, size});
    }

private:
    std::unique_ptr<EVP_MD_CTX, void (*)(EVP_MD_CTX*)> _context;
};

std::string Utf8Bytes(std::string_view text) {
    return base::IsValidUtf8(text) ? std::string(text) : base::SanitizeUtf8(text);
}

}  // namespace

// Each byte gives exactly two digits, high half first, so leading zeros stay: 0x0A becomes "0a".
std::string Utility::ToHash(std::span<const uint8_t> bytes) {
    static constexpr char DIGITS[] = "0123456789abcdef";
    std::string text;
    text.reserve(bytes.size() * 2);
    for (uint8_t b : bytes) {
        text.push_back(DIGITS[b >> 4]);
        text.push_back(DIGITS[b & 0xF]);
    }
    return text;
}

std::string Utility::ToHash(uint32_t crc) {
    // Shifts put the most significant byte first whatever the host's byte order: 0x0000ABCD gives
    // "0000abcd".
    uint8_t bytes[4] = {uint8_t(crc >> 24), uint8_t(crc >> 16), uint8_t(crc >> 8), uint8_t(crc)};
    return ToHash(bytes);
}

std::string Utility::GetCRC32Hash(std::istream& stream) {
    CRC32 hasher;
    ReadPieces(stream, [&](const char* data, size_t size) { hasher.HashCore(data, size); });
    return ToHash(hasher.HashFinal());
}

std::string Utility::GetCRC32Hash(std::span<const uint8_t> bytes) { return ToHash(CRC32::Compute(bytes)); }

std::string Utility::GetCRC32Hash(std::string_view text) {
    // The local string holds the bytes that the span below points into.
    std::string bytes = Utf8Bytes(text);
    return ToHash(CRC32::Compute(AsBytes(bytes)));
}

std::string Utility::GetFileCRC32Hash(const std::string& path) {
    // Opened without blocking, so that a FIFO without a writer cannot hold
    // the caller; only a regular file has an end to read up to (a device
    // such as /dev/zero never ends).
    int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0)
        throw std::system_error(errno, std::generic_category(), base::Format("Could not open file '{0}'", path));
    // Closes the descriptor on each way out, including the throws below; it points at the local
    // fd, which is declared earlier and so outlives it.
    std::unique_ptr<int, void (*)(int*)> closer(&fd, [](int* f) { ::close(*f); });
    struct stat status {};
    if (::fstat(fd, &status) != 0)
        throw std::system_error(errno, std::generic_category(), base::Format("Could not read '{0}'", path));
    // fstat succeeded here, so errno says nothing useful and EINVAL is given instead.
    if (!S_ISREG(status.st_mode))
        throw std::system_error(EINVAL, std::generic_category(), base::Format("'{0}' is not a regular file", path));
    ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
    ::posix_fadvise(fd, 0, 0, POSIX_FADV_SEQUENTIAL);
    CRC32 hasher;
    std::vector<uint8_t> piece(READ_PIECE);
    for (;;) {
        ssize_t n = ::read(fd, piece.data(), piece.size());
        // A signal interrupted the call before any byte was read, so repeating it skips nothing.
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) throw std::system_error(errno, std::generic_category(), base::Format("Could not read '{0}'", path));
        if (n == 0) break;
        hasher.HashCore(piece.data(), static_cast<size_t>(n));
    }
    return ToHash(hasher.HashFinal());
}

uint32_t Utility::GetCrc(std::span<const uint8_t> bytes) { return CRC32::Compute(bytes); }

std::string Utility::GetMD5Hash(std::string_view text) {
    std::string bytes = Utf8Bytes(text);
    Md5 md5;
    md5.Update(bytes.data(), bytes.size());
    return md5.Final();
}

std::string Utility::GetMD5Hash(std::istream& stream) {
    Md5 md5;
    ReadPieces(stream, [&](const char* data, size_t size) { md5.Update(data, size); });
    return md5.Final();
}

// Case is ignored because ToHash writes lower-case digits while a stored hash may use upper case.
bool Utility::VerifyCrc32Hash(std::string_view a, std::string_view b) { return base::EqualsIgnoreCase(a, b); }

bool Utility::VerifyMd5Hash(std::string_view a, std::string_view b) { return base::EqualsIgnoreCase(a, b); }

}  // namespace Rovane::Core
