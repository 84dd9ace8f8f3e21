// Utility: content hash texts (CRC-32 as 8 lowercase hexadecimal digits, most
// significant byte first), MD5 texts through OpenSSL's EVP interface, and
// case-insensitive comparison of hash texts. Streams and files are read from
// their current position to their end, in pieces, through the calling
// thread's reused scratch buffer (base/io_buffer.h), never whole into memory.
// Each call makes its own hasher, so any thread may call.
#pragma once

#include <cstdint>
#include <istream>
#include <span>
#include <string>
#include <string_view>

namespace rovane::formats {

class Utility {
  public:
    static std::string GetCRC32Hash(std::istream& stream);
    static std::string GetCRC32Hash(std::span<const uint8_t> bytes);
    // The hash of the text's UTF-8 bytes (invalid sequences count as U+FFFD).
    static std::string GetCRC32Hash(std::string_view text);
    // The content hash text of the file at `path`; throws std::system_error
    // when it cannot be read or is not a regular file (a folder, a device, a
    // FIFO: never opened for reading in a way that could wait for ever).
    static std::string GetFileCRC32Hash(const std::string& path);
    static uint32_t GetCrc(std::span<const uint8_t> bytes);

    static std::string GetMD5Hash(std::string_view text);
    static std::string GetMD5Hash(std::istream& stream);

    // Ordinal comparison ignoring case; neither digests its first argument.
    static bool VerifyCrc32Hash(std::string_view a, std::string_view b);
    static bool VerifyMd5Hash(std::string_view a, std::string_view b);

    // Each byte as two lowercase hexadecimal digits, in order.
    static std::string ToHash(std::span<const uint8_t> bytes);
    // A CRC-32 value as its content hash text.
    static std::string ToHash(uint32_t crc);
};

}  // namespace rovane::formats
