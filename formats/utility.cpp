/*
 * Computes CRC-32 and MD5 checksums of texts, byte spans, streams and files and writes them as
 * lowercase hexadecimal. Streams go through ReadPieces in buffer-sized parts, and texts are made
 * valid UTF-8 before hashing. GetFileCRC32Hash is the one threaded path: it splits a large file,
 * hashes the parts at once and joins their checksums in file order, which gives the same result as
 * a single pass.
 */
#include "formats/utility.h"

#include <openssl/evp.h>

#include <algorithm>
#include <cerrno>
#include <exception>
#include <memory>
#include <stdexcept>
#include <thread>
#include <vector>

#include "base/format.h"
#include "base/io_buffer.h"
#include "base/sequential_file.h"
#include "base/utf8.h"
#include "formats/crc32.h"

namespace rovane::formats {
namespace {

// Files this long or longer are hashed in segments on several threads.
constexpr int64_t MIN_SEGMENT = int64_t(32) << 20;
constexpr int64_t MAX_SEGMENTS = 4;

// Asked once: the answer costs a read of the system's processor list.
int64_t Cores() {
    // hardware_concurrency may return 0 when the count is unknown.
    static const int64_t cores = std::max(1u, std::thread::hardware_concurrency());
    return cores;
}

std::span<const uint8_t> AsBytes(std::string_view text) {
    return {reinterpret_cast<const uint8_t*>(text.data()), text.size()};
}

// Calls `consume(data, size)` for every piece of the stream up to its end,
// through the thread's scratch buffer.
template <typename Consume>
void ReadPieces(std::istream& stream, Consume&& consume) {
    base::ScratchBuffer piece;
    auto* data = reinterpret_cast<char*>(piece.data());
    while (stream) {
        stream.read(data, static_cast<std::streamsize>(piece.size()));
        // The last read usually comes up short and sets the fail bit, yet its bytes are in the
        // buffer. They must be consumed before the loop condition ends the loop.
        auto got = stream.gcount();
        if (got > 0) consume(data, static_cast<size_t>(got));
    }
    // The fail bit alone is the normal end of a stream; only the bad bit means that reading broke.
    if (stream.bad()) throw std::runtime_error("The stream could not be read.");
}

// Gives one digest per object: Final does not start the context again, so each hash needs a new
// Md5.
class Md5 {
  public:
    Md5() : _context(EVP_MD_CTX_new(), EVP_MD_CTX_free) {
        if (!_context || EVP_DigestInit_ex(_context.get(), EVP_md5(), nullptr) != 1)
            throw std::runtime_error("MD5 is not available.");
    }
    void Update(const void* data, size_t size) {
        if (EVP_DigestUpdate(_context.get(), data, size) != 1) throw std::runtime_error("MD5 update failed.");
    }
    std::string Final() {
        unsigned char digest[EVP_MAX_MD_SIZE];
        unsigned int size = 0;
        if (EVP_DigestFinal_ex(_context.get(), digest, &size) != 1)
            throw std::runtime_error("MD5 final failed.");
        return Utility::ToHash({digest, size});
    }

  private:
    std::unique_ptr<EVP_MD_CTX, void (*)(EVP_MD_CTX*)> _context;
};

// Invalid text is sanitised first, so its hash is that of the repaired bytes and not of the input.
std::string Utf8Bytes(std::string_view text) {
    return base::IsValidUtf8(text) ? std::string(text) : base::SanitizeUtf8(text);
}

}  // namespace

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
    // The highest byte goes first and leading zeros stay, so the text has 8 digits: 0xABCD becomes
    // "0000abcd".
    uint8_t bytes[4] = {uint8_t(crc >> 24), uint8_t(crc >> 16), uint8_t(crc >> 8), uint8_t(crc)};
    return ToHash(bytes);
}

std::string Utility::GetCRC32Hash(std::istream& stream) {
    CRC32 hasher;
    ReadPieces(stream, [&](const char* data, size_t size) { hasher.HashCore(data, size); });
    return ToHash(hasher.HashFinal());
}

std::string Utility::GetCRC32Hash(std::span<const uint8_t> bytes) {
    return ToHash(CRC32::Compute(bytes));
}

std::string Utility::GetCRC32Hash(std::string_view text) {
    std::string bytes = Utf8Bytes(text);
    return ToHash(CRC32::Compute(AsBytes(bytes)));
}

std::string Utility::GetFileCRC32Hash(const std::string& path) {
    base::SequentialFile file(path);
    const int64_t length = file.Length();
    // Below 64 MiB one thread does it all. A file of 100 MiB on 8 cores gets min(4, 8, 100 / 32 =
    // 3) = 3 segments.
    const int64_t segments =
        length < 2 * MIN_SEGMENT ? 1 : std::min<int64_t>({MAX_SEGMENTS, Cores(), length / MIN_SEGMENT});
    if (segments <= 1) {
        CRC32 hasher;
        file.ForEachPiece([&](const uint8_t* data, size_t size) { hasher.HashCore(data, size); });
        return ToHash(hasher.HashFinal());
    }
    // A large file is hashed in segments at once, each on its own thread and
    // through that thread's buffer, and the checksums are joined: the reads
    // and the hashing of one core are the limit otherwise.
    std::vector<uint32_t> crcs(static_cast<size_t>(segments));
    std::vector<int64_t> lengths(static_cast<size_t>(segments));
    std::vector<std::exception_ptr> failures(static_cast<size_t>(segments));
    auto hashSegment = [&](size_t i) {
        try {
            // The end of one segment is computed just like the beginning of the next, so rounding
            // leaves no gap or overlap: 104857600 bytes in 3 segments are cut at 34952533 and
            // 69905066.
            const int64_t begin = length * int64_t(i) / segments;
            const int64_t end = length * int64_t(i + 1) / segments;
            CRC32 hasher;
            lengths[i] = file.ForEachPieceAt(
                begin, end - begin, [&](const uint8_t* data, size_t size) { hasher.HashCore(data, size); });
            crcs[i] = hasher.Value();
        } catch (...) {
            // An exception that leaves a thread's function would terminate the process, so it is
            // kept for the calling thread to rethrow.
            failures[i] = std::current_exception();
        }
    };
    {
        // This block ends by joining the helpers, since std::jthread joins when destroyed; the
        // results may be read only after that. The calling thread takes segment 0 itself.
        std::vector<std::jthread> helpers;
        for (size_t i = 1; i < crcs.size(); ++i) helpers.emplace_back(hashSegment, i);
        hashSegment(0);
    }
    uint32_t crc = 0;
    for (size_t i = 0; i < crcs.size(); ++i) {
        if (failures[i]) std::rethrow_exception(failures[i]);
        // Combine needs the checksum of everything before, then that of the next segment and its
        // length, so the order of segments matters. The length is the count ForEachPieceAt
        // returned, not the planned one.
        crc = i == 0 ? crcs[i] : CRC32::Combine(crc, crcs[i], static_cast<uint64_t>(lengths[i]));
    }
    return ToHash(crc);
}

uint32_t Utility::GetCrc(std::span<const uint8_t> bytes) {
    return CRC32::Compute(bytes);
}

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

bool Utility::VerifyCrc32Hash(std::string_view a, std::string_view b) {
    // Hexadecimal digits may come in either case. Both arguments are finished hash texts; nothing
    // is hashed here.
    return base::EqualsIgnoreCase(a, b);
}

bool Utility::VerifyMd5Hash(std::string_view a, std::string_view b) {
    return base::EqualsIgnoreCase(a, b);
}

}  // namespace rovane::formats
