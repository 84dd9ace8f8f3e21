/*
 * Wraps one OpenSSL digest context that is always left ready for more input: the constructor and
 * FinalHex both call Begin, so a hasher can be used again for the next stream. The static helpers
 * create a hasher of their own, feed it a text, a whole file or a range, and return its FinalHex.
 * FeedFileRange instead adds to the caller's hasher, which lets a range join bytes fed before it.
 */
#include "formats/sha256.h"

#include <openssl/evp.h>

#include <cctype>
#include <cerrno>
#include <stdexcept>
#include <system_error>

#include "base/sequential_file.h"
#include "formats/utility.h"

namespace rovane::formats {

void Sha256::ContextFree::operator()(evp_md_ctx_st* context) const {
    EVP_MD_CTX_free(context);
}

Sha256::Sha256() : _context(EVP_MD_CTX_new()) {
    if (!_context) throw std::runtime_error("SHA-256 is not available.");
    Begin();
}

// A moved-from hasher holds no context, so it may only be destroyed or assigned to.
Sha256::~Sha256() = default;
Sha256::Sha256(Sha256&&) noexcept = default;
Sha256& Sha256::operator=(Sha256&&) noexcept = default;

void Sha256::Begin() {
    if (EVP_DigestInit_ex(_context.get(), EVP_sha256(), nullptr) != 1)
        throw std::runtime_error("SHA-256 is not available.");
    _length = 0;
}

void Sha256::Update(std::span<const uint8_t> bytes) {
    // An empty span may carry a null pointer, and it would change neither the digest nor the
    // length.
    if (bytes.empty()) return;
    if (EVP_DigestUpdate(_context.get(), bytes.data(), bytes.size()) != 1)
        throw std::runtime_error("SHA-256 update failed.");
    // Counted only after OpenSSL took the bytes, so a failed update leaves the length as it was.
    _length += static_cast<int64_t>(bytes.size());
}

void Sha256::Update(std::string_view bytes) {
    Update(std::span<const uint8_t>(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size()));
}

std::string Sha256::FinalHex() {
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned int size = 0;
    if (EVP_DigestFinal_ex(_context.get(), digest, &size) != 1)
        throw std::runtime_error("SHA-256 final failed.");
    // A finalised context accepts no more data until it is initialised again; this also sets the
    // length back to 0. The digest is already in the local array.
    Begin();
    return Utility::ToHash({digest, size});
}

std::string Sha256::HexSoFar() const {
    // Finalising ends a context, so the work is done on a copy and the running one can still be
    // fed.
    std::unique_ptr<evp_md_ctx_st, ContextFree> copy(EVP_MD_CTX_new());
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned int size = 0;
    if (!copy || EVP_MD_CTX_copy_ex(copy.get(), _context.get()) != 1 ||
        EVP_DigestFinal_ex(copy.get(), digest, &size) != 1)
        throw std::runtime_error("SHA-256 final failed.");
    return Utility::ToHash({digest, size});
}

std::string Sha256::Of(std::string_view bytes) {
    Sha256 hasher;
    hasher.Update(bytes);
    return hasher.FinalHex();
}

void Sha256::FeedFileRange(Sha256& hasher, const std::string& path, int64_t offset, int64_t length) {
    if (offset < 0 || length < 0) throw std::invalid_argument("negative file range");
    const base::SequentialFile file(path);
    const int64_t fed = file.ForEachPieceAt(offset, length, [&](const uint8_t* data, size_t size) {
        hasher.Update(std::span<const uint8_t>(data, size));
    });
    // The bytes that were there have already gone into the hasher when this throws, so its state
    // no longer matches what the caller had before the call.
    if (fed < length) throw std::system_error(EIO, std::generic_category(), "Unexpected end of " + path);
}

std::string Sha256::OfFileRange(const std::string& path, int64_t offset, int64_t length) {
    Sha256 hasher;
    FeedFileRange(hasher, path, offset, length);
    return hasher.FinalHex();
}

std::string Sha256::OfFile(const std::string& path) {
    base::SequentialFile file(path);
    Sha256 hasher;
    file.ForEachPiece(
        [&](const uint8_t* data, size_t size) { hasher.Update(std::span<const uint8_t>(data, size)); });
    return hasher.FinalHex();
}

bool Sha256::IsHexDigest(std::string_view text) {
    if (text.size() != HEX_LENGTH) return false;
    // The unsigned type matters: std::isxdigit is undefined for the negative values a plain char
    // can hold.
    for (unsigned char c : text)
        if (!std::isxdigit(c)) return false;
    return true;
}

}  // namespace rovane::formats
