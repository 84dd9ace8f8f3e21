// TrustedKey: the public Ed25519 key a launcher trusts to sign the
// publications it installs (OpenSSL), read from PEM text (the NAME.pub file
// that `rovane keygen` writes). It verifies signatures and names itself by a
// fingerprint: the first 16 hexadecimal digits of the SHA-256 of the raw
// 32-byte public key, which statements carry so that a refusal can say which
// key signed. Owns its OpenSSL key; any thread.
#pragma once

#include <memory>
#include <string>
#include <string_view>

struct evp_pkey_st;

namespace rovane::formats {

class TrustedKey {
  public:
    // Throws std::runtime_error when the text is no PEM Ed25519 public key.
    static TrustedKey FromPem(std::string_view pem);
    static TrustedKey LoadFile(const std::string& path);

    TrustedKey(TrustedKey&&) noexcept = default;
    TrustedKey& operator=(TrustedKey&&) noexcept = default;

    // True when `signature` is this key's Ed25519 signature of `message`.
    bool Verify(std::string_view message, std::string_view signature) const;
    const std::string& Fingerprint() const { return _fingerprint; }

    // The fingerprint of a raw 32-byte Ed25519 public key.
    static std::string FingerprintOf(std::string_view rawPublicKey);

  private:
    struct KeyFree {
        void operator()(evp_pkey_st* key) const;
    };
    explicit TrustedKey(evp_pkey_st* key);
    std::unique_ptr<evp_pkey_st, KeyFree> _key;
    std::string _fingerprint;
};

}  // namespace rovane::formats
