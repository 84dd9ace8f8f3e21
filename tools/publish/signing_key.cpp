/*
 * Wraps an OpenSSL Ed25519 key: generating, loading and saving it as PEM, signing, and naming it
 * by a fingerprint. Generate and LoadFile are the ways to get an object, and each hands the raw
 * key to the private constructor, which takes ownership. SaveFiles writes the pair through
 * CreateExclusive, so that either both files are left or neither.
 */
#include "tools/publish/signing_key.h"

#include <fcntl.h>
#include <openssl/bio.h>
#include <openssl/err.h>
#include <openssl/evp.h>
#include <openssl/pem.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>
#include <stdexcept>
#include <system_error>

#include "base/files.h"
#include "base/format.h"
#include "formats/trusted_key.h"

namespace rovane::tools {
namespace {

using Bio = std::unique_ptr<BIO, decltype(&BIO_free)>;

// Copies the text, because the memory that BIO_get_mem_data points to belongs to the BIO and goes
// with it.
std::string BioText(BIO* bio) {
    char* data = nullptr;
    long size = BIO_get_mem_data(bio, &data);
    return std::string(data, static_cast<size_t>(size));
}

// Creates `path` (refused when it exists) with `mode` whatever the umask,
// writes `text` and syncs it.
void CreateExclusive(const std::string& path, const std::string& text, mode_t mode) {
    // O_EXCL makes the check and the creation one step: a file or symbolic link that appears after
    // the check in SaveFiles is still refused.
    int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, mode);
    if (fd < 0) throw std::system_error(errno, std::generic_category(), "Cannot create " + path);
    auto fail = [&](const char* what) {
        // Saved first, since close and unlink may change errno before the exception is made.
        int number = errno;
        ::close(fd);
        ::unlink(path.c_str());
        throw std::system_error(number, std::generic_category(), base::Format("Cannot {0} {1}", what, path));
    };
    // The umask can take bits from the mode given to open, so the mode is set again, before any
    // byte is written.
    if (::fchmod(fd, mode) != 0) fail("protect");
    size_t written = 0;
    // write may take only part of the text or be interrupted by a signal; the loop carries on from
    // the bytes already written.
    while (written < text.size()) {
        ssize_t got = ::write(fd, text.data() + written, text.size() - written);
        if (got < 0 && errno == EINTR) continue;
        if (got <= 0) fail("write");
        written += static_cast<size_t>(got);
    }
    if (::fsync(fd) != 0) fail("sync");
    ::close(fd);
}

}  // namespace

void SigningKey::KeyFree::operator()(evp_pkey_st* key) const {
    EVP_PKEY_free(key);
}

SigningKey::SigningKey(evp_pkey_st* key) : _key(key) {}

SigningKey SigningKey::Generate() {
    EVP_PKEY* key = EVP_PKEY_Q_keygen(nullptr, nullptr, "ED25519");
    if (key == nullptr) throw std::runtime_error("Cannot generate an Ed25519 key");
    return SigningKey(key);
}

SigningKey SigningKey::LoadFile(const std::string& path) {
    auto text = base::ReadFile(path);
    if (!text) throw std::runtime_error(base::Format("Cannot read the signing key {0}", path));
    Bio bio(BIO_new_mem_buf(text->data(), static_cast<int>(text->size())), BIO_free);
    EVP_PKEY* key = bio ? PEM_read_bio_PrivateKey(bio.get(), nullptr, nullptr, nullptr) : nullptr;
    // A failed parse leaves entries in OpenSSL's error queue for the thread, which a later call
    // could mistake for its own.
    ERR_clear_error();
    if (key == nullptr) throw std::runtime_error(base::Format("{0} holds no PEM private key", path));
    // Takes ownership before the type is checked, so a key of another type is freed when the
    // exception leaves.
    SigningKey loaded(key);
    if (EVP_PKEY_get_id(key) != EVP_PKEY_ED25519)
        throw std::runtime_error(base::Format("{0} is not an Ed25519 key", path));
    return loaded;
}

void SigningKey::SaveFiles(const std::string& name) const {
    const std::string privatePath = name + PRIVATE_SUFFIX;
    const std::string publicPath = name + PUBLIC_SUFFIX;
    // Both names are checked before either file is written. is_symlink is needed because exists
    // follows links and reports a dangling one as missing.
    for (const std::string& path : {privatePath, publicPath}) {
        std::error_code ignored;
        if (std::filesystem::exists(path, ignored) || std::filesystem::is_symlink(path, ignored))
            throw std::runtime_error(path + " exists already; a key file is never replaced");
    }
    Bio bio(BIO_new(BIO_s_mem()), BIO_free);
    // No cipher and no passphrase are given, so the PEM text is unencrypted and the file's mode is
    // what restricts reading it.
    if (!bio || PEM_write_bio_PrivateKey(bio.get(), _key.get(), nullptr, nullptr, 0, nullptr, nullptr) != 1)
        throw std::runtime_error("Cannot encode the private key");
    std::string privatePem = BioText(bio.get());
    CreateExclusive(privatePath, privatePem, 0600);
    OPENSSL_cleanse(privatePem.data(), privatePem.size());
    // If the public file fails, the private one is removed again; a leftover would make the next
    // attempt with this name be refused.
    try {
        CreateExclusive(publicPath, PublicPem(), 0644);
    } catch (...) {
        ::unlink(privatePath.c_str());
        throw;
    }
    base::SyncFileAndFolder(publicPath);
}

std::string SigningKey::Sign(std::string_view message) const {
    std::unique_ptr<EVP_MD_CTX, decltype(&EVP_MD_CTX_free)> context(EVP_MD_CTX_new(), EVP_MD_CTX_free);
    unsigned char signature[64];
    size_t size = sizeof(signature);
    // Ed25519 hashes the message itself, so the digest must be null and the whole message goes
    // through one EVP_DigestSign call; the update and final calls do not support it.
    if (!context || EVP_DigestSignInit(context.get(), nullptr, nullptr, nullptr, _key.get()) != 1 ||
        EVP_DigestSign(context.get(), signature, &size,
                       reinterpret_cast<const unsigned char*>(message.data()), message.size()) != 1) {
        ERR_clear_error();
        throw std::runtime_error("Cannot sign with the Ed25519 key");
    }
    return std::string(reinterpret_cast<const char*>(signature), size);
}

std::string SigningKey::PublicPem() const {
    Bio bio(BIO_new(BIO_s_mem()), BIO_free);
    if (!bio || PEM_write_bio_PUBKEY(bio.get(), _key.get()) != 1)
        throw std::runtime_error("Cannot encode the public key");
    return BioText(bio.get());
}

std::string SigningKey::Fingerprint() const {
    // The fingerprint is taken over the 32 raw key bytes, not the PEM text, so the text's layout
    // does not affect it.
    unsigned char raw[32];
    size_t size = sizeof(raw);
    if (EVP_PKEY_get_raw_public_key(_key.get(), raw, &size) != 1)
        throw std::runtime_error("Cannot read the public key");
    return formats::TrustedKey::FingerprintOf(std::string_view(reinterpret_cast<const char*>(raw), size));
}

}  // namespace rovane::tools
