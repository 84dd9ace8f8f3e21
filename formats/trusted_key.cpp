/*
 * Turns PEM text into an OpenSSL key that is known to be Ed25519 and checks signatures with it.
 * LoadFile reads the text and hands it to FromPem, which checks the key type before the private
 * constructor takes ownership and computes the fingerprint once. Failed OpenSSL calls leave
 * entries in a per-thread error queue, so FromPem and Verify clear it.
 */
#include "formats/trusted_key.h"

#include <openssl/bio.h>
#include <openssl/err.h>
#include <openssl/evp.h>
#include <openssl/pem.h>

#include <stdexcept>

#include "base/files.h"
#include "base/format.h"
#include "formats/sha256.h"

namespace rovane::formats {

void TrustedKey::KeyFree::operator()(evp_pkey_st* key) const {
    EVP_PKEY_free(key);
}

// `_key` owns the key before the body runs, so it is freed even when the body throws.
TrustedKey::TrustedKey(evp_pkey_st* key) : _key(key) {
    unsigned char raw[32];
    size_t size = sizeof(raw);
    if (EVP_PKEY_get_raw_public_key(key, raw, &size) != 1)
        throw std::runtime_error("Cannot read the public key");
    _fingerprint = FingerprintOf(std::string_view(reinterpret_cast<const char*>(raw), size));
}

TrustedKey TrustedKey::FromPem(std::string_view pem) {
    // The BIO reads straight from `pem` without copying it, so the text has to stay alive until
    // the key is parsed.
    std::unique_ptr<BIO, decltype(&BIO_free)> bio(BIO_new_mem_buf(pem.data(), static_cast<int>(pem.size())),
                                                  BIO_free);
    EVP_PKEY* key = bio ? PEM_read_bio_PUBKEY(bio.get(), nullptr, nullptr, nullptr) : nullptr;
    ERR_clear_error();
    if (key == nullptr) throw std::runtime_error("the trusted key is no PEM public key");
    if (EVP_PKEY_get_id(key) != EVP_PKEY_ED25519) {
        // Nothing owns the raw pointer yet, so it must be freed by hand before the throw.
        EVP_PKEY_free(key);
        throw std::runtime_error("the trusted key is not an Ed25519 key");
    }
    return TrustedKey(key);
}

TrustedKey TrustedKey::LoadFile(const std::string& path) {
    auto text = base::ReadFile(path);
    if (!text) throw std::runtime_error(base::Format("Cannot read the trusted key {0}", path));
    try {
        return FromPem(*text);
    } catch (const std::exception& error) {
        throw std::runtime_error(base::Format("{0}: {1}", path, error.what()));
    }
}

bool TrustedKey::Verify(std::string_view message, std::string_view signature) const {
    std::unique_ptr<EVP_MD_CTX, decltype(&EVP_MD_CTX_free)> context(EVP_MD_CTX_new(), EVP_MD_CTX_free);
    // No digest is named because Ed25519 does its own hashing; it also needs the whole message in
    // one call, not in pieces.
    if (!context || EVP_DigestVerifyInit(context.get(), nullptr, nullptr, nullptr, _key.get()) != 1) {
        ERR_clear_error();
        return false;
    }
    const int result = EVP_DigestVerify(
        context.get(), reinterpret_cast<const unsigned char*>(signature.data()), signature.size(),
        reinterpret_cast<const unsigned char*>(message.data()), message.size());
    ERR_clear_error();
    // OpenSSL may also return a negative value for an error, so only exactly 1 counts as a match.
    return result == 1;
}

std::string TrustedKey::FingerprintOf(std::string_view rawPublicKey) {
    // The digits are lowercase, which is why SignedStatement::Open lowers the key it reads before
    // comparing.
    return Sha256::Of(rawPublicKey).substr(0, 16);
}

}  // namespace rovane::formats
