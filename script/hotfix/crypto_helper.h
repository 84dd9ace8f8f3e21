// AES for the hot-fix assembly: ECB mode, PKCS#7 padding, no initialisation
// vector, keys given as text whose UTF-8 bytes are 16, 24 or 32 long (AES-128,
// -192, -256). Every call builds a fresh cipher context and transforms the whole
// input at once. Failures never escape: they are written with the framework
// log's error operation (never the key itself) and the result is absent.
// Stateless; any thread.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace rovane::script {

// Why an AES call failed; logged by CryptoHelper, never thrown out of it.
class CryptographicError : public std::runtime_error {
  public:
    using std::runtime_error::runtime_error;
};

class CryptoHelper {
  public:
    using Bytes = std::vector<uint8_t>;

    // Empty input encrypts to one block of padding, as PKCS#7 wants.
    static std::optional<Bytes> AesEncrypt(std::span<const uint8_t> toEncryptArray, std::string_view Key);
    // Fails on an empty input, a length that is not a whole number of blocks and bad padding.
    static std::optional<Bytes> AesDecrypt(std::span<const uint8_t> toDecryptArray, std::string_view Key);

    static std::optional<Bytes> AesEncrypt(std::string_view toEncryptArray, std::string_view Key);
    static std::optional<Bytes> AesDecrypt(std::string_view toDecryptArray, std::string_view Key);

    // Encrypts or decrypts whole blocks without adding or removing padding
    // (the blocks of a stored cipher text, one for one); fails on a length
    // that is not a whole, non-zero number of blocks.
    static std::optional<Bytes> AesBlocks(std::span<const uint8_t> blocks, std::string_view Key,
                                          bool encrypt);
    // True when the key's UTF-8 bytes have a length AES accepts (16, 24 or 32).
    static bool IsValidKey(std::string_view Key);

    static constexpr size_t BLOCK_SIZE = 16;
};

}  // namespace rovane::script
