#include "script/hotfix/crypto_helper.h"

#include <openssl/crypto.h>
#include <openssl/err.h>
#include <openssl/evp.h>

#include <memory>

#include "base/format.h"
#include "base/utf8.h"
#include "services/log.h"

namespace rovane::script {
namespace {

// The key's bytes as the UTF-8 encoding of its text, wiped when dropped.
class KeyBytes {
  public:
    explicit KeyBytes(std::string_view key) : _bytes(base::SanitizeUtf8(key)) {}
    ~KeyBytes() { OPENSSL_cleanse(_bytes.data(), _bytes.size()); }
    KeyBytes(const KeyBytes&) = delete;
    KeyBytes& operator=(const KeyBytes&) = delete;
    size_t Size() const { return _bytes.size(); }
    const unsigned char* Data() const { return reinterpret_cast<const unsigned char*>(_bytes.data()); }

  private:
    std::string _bytes;
};

const EVP_CIPHER* CipherFor(size_t keyLength) {
    switch (keyLength) {
        case 16:
            return EVP_aes_128_ecb();
        case 24:
            return EVP_aes_192_ecb();
        case 32:
            return EVP_aes_256_ecb();
        default:
            return nullptr;
    }
}

// The oldest queued OpenSSL error as text; the queue is left empty for the next caller.
std::string TakeOpenSslError(std::string_view what) {
    unsigned long code = ERR_get_error();
    ERR_clear_error();
    if (code == 0) return std::string(what);
    char text[256];
    ERR_error_string_n(code, text, sizeof text);
    return base::Format("{0} ({1})", what, text);
}

struct ContextDeleter {
    void operator()(EVP_CIPHER_CTX* context) const { EVP_CIPHER_CTX_free(context); }
};

// `padded`: PKCS#7 padding added or removed; otherwise whole blocks only.
CryptoHelper::Bytes Transform(std::span<const uint8_t> input, std::string_view key, bool encrypt,
                              bool padded = true) {
    KeyBytes keyBytes(key);
    const EVP_CIPHER* cipher = CipherFor(keyBytes.Size());
    if (!cipher) {
        throw CryptographicError(
            base::Format("AES key must be 16, 24 or 32 bytes of UTF-8 text, not {0}", keyBytes.Size()));
    }
    if (!encrypt || !padded) {
        if (input.empty()) throw CryptographicError("no cipher text to decrypt");
        if (input.size() % CryptoHelper::BLOCK_SIZE != 0) {
            throw CryptographicError(
                base::Format("cipher text length {0} is not a multiple of the AES block size", input.size()));
        }
    }
    if (input.size() > static_cast<size_t>(INT32_MAX) - CryptoHelper::BLOCK_SIZE) {
        throw CryptographicError(
            base::Format("input of {0} bytes is too large for one AES call", input.size()));
    }
    std::unique_ptr<EVP_CIPHER_CTX, ContextDeleter> context(EVP_CIPHER_CTX_new());
    if (!context) throw CryptographicError(TakeOpenSslError("cannot create an AES context"));
    if (EVP_CipherInit_ex(context.get(), cipher, nullptr, keyBytes.Data(), nullptr, encrypt ? 1 : 0) != 1 ||
        EVP_CIPHER_CTX_set_padding(context.get(), padded ? 1 : 0) != 1) {
        throw CryptographicError(TakeOpenSslError("cannot set up AES"));
    }
    CryptoHelper::Bytes output(input.size() + CryptoHelper::BLOCK_SIZE);
    int written = 0;
    if (EVP_CipherUpdate(context.get(), output.data(), &written, input.data(),
                         static_cast<int>(input.size())) != 1) {
        throw CryptographicError(TakeOpenSslError("AES transform failed"));
    }
    int finalWritten = 0;
    if (EVP_CipherFinal_ex(context.get(), output.data() + written, &finalWritten) != 1) {
        throw CryptographicError(TakeOpenSslError(encrypt ? "AES transform failed" : "padding is invalid"));
    }
    output.resize(static_cast<size_t>(written) + static_cast<size_t>(finalWritten));
    return output;
}

std::optional<CryptoHelper::Bytes> Guarded(std::span<const uint8_t> input, std::string_view key, bool encrypt,
                                           bool padded = true) {
    try {
        return Transform(input, key, encrypt, padded);
    } catch (const std::exception& error) {
        services::Log::PrintError(error);
    } catch (...) {
        services::Log::PrintError(std::current_exception());
    }
    return std::nullopt;
}

std::span<const uint8_t> AsBytes(std::string_view text) {
    return {reinterpret_cast<const uint8_t*>(text.data()), text.size()};
}

}  // namespace

std::optional<CryptoHelper::Bytes> CryptoHelper::AesEncrypt(std::span<const uint8_t> toEncryptArray,
                                                            std::string_view Key) {
    return Guarded(toEncryptArray, Key, true);
}

std::optional<CryptoHelper::Bytes> CryptoHelper::AesDecrypt(std::span<const uint8_t> toDecryptArray,
                                                            std::string_view Key) {
    return Guarded(toDecryptArray, Key, false);
}

std::optional<CryptoHelper::Bytes> CryptoHelper::AesEncrypt(std::string_view toEncryptArray,
                                                            std::string_view Key) {
    return AesEncrypt(AsBytes(toEncryptArray), Key);
}

std::optional<CryptoHelper::Bytes> CryptoHelper::AesDecrypt(std::string_view toDecryptArray,
                                                            std::string_view Key) {
    return AesDecrypt(AsBytes(toDecryptArray), Key);
}

std::optional<CryptoHelper::Bytes> CryptoHelper::AesBlocks(std::span<const uint8_t> blocks,
                                                           std::string_view Key, bool encrypt) {
    return Guarded(blocks, Key, encrypt, false);
}

bool CryptoHelper::IsValidKey(std::string_view Key) {
    KeyBytes keyBytes(Key);
    return CipherFor(keyBytes.Size()) != nullptr;
}

}  // namespace rovane::script
