// SigningKey: the private Ed25519 key a publisher signs publications with
// (OpenSSL). It is made by Generate() and kept as two PEM files: NAME.key,
// the private key (PKCS#8), created owner-readable only and never replaced,
// and NAME.pub, the public key the launcher is given to trust. The key text
// is never logged. Owns its OpenSSL key; any thread, one at a time.
#pragma once

#include <memory>
#include <string>
#include <string_view>

struct evp_pkey_st;

namespace rovane::tools {

class SigningKey {
  public:
    static constexpr const char* PRIVATE_SUFFIX = ".key";
    static constexpr const char* PUBLIC_SUFFIX = ".pub";

    static SigningKey Generate();
    // Reads a private key file; throws std::runtime_error saying why (no
    // file, not a PEM private key, not an Ed25519 key).
    static SigningKey LoadFile(const std::string& path);

    // Writes `name`.key (mode 0600) and `name`.pub; refused (std::runtime_error)
    // when either exists, std::system_error saying which file cannot be written.
    void SaveFiles(const std::string& name) const;

    // The 64-byte Ed25519 signature of `message`.
    std::string Sign(std::string_view message) const;
    // The public key as PEM text (what NAME.pub holds).
    std::string PublicPem() const;
    // The public key's fingerprint (TrustedKey::Fingerprint).
    std::string Fingerprint() const;

  private:
    struct KeyFree {
        void operator()(evp_pkey_st* key) const;
    };
    explicit SigningKey(evp_pkey_st* key);
    std::unique_ptr<evp_pkey_st, KeyFree> _key;
};

}  // namespace rovane::tools
