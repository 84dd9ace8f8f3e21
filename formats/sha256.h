// Sha256: a streaming SHA-256 hasher on OpenSSL's EVP interface, fed piece by
// piece (a download's body as it arrives, a file read through the thread's
// scratch buffer) and finished once into 64 lowercase hexadecimal digits. The
// content checks of signed publications compare these texts. One hasher per
// stream; not shared between threads.
#pragma once

#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <string_view>

struct evp_md_ctx_st;

namespace rovane::formats {

class Sha256 {
  public:
    static constexpr size_t HEX_LENGTH = 64;

    Sha256();
    ~Sha256();
    Sha256(Sha256&&) noexcept;
    Sha256& operator=(Sha256&&) noexcept;
    Sha256(const Sha256&) = delete;
    Sha256& operator=(const Sha256&) = delete;

    void Update(std::span<const uint8_t> bytes);
    void Update(std::string_view bytes);
    // The digest of everything fed so far, as hexadecimal text; the hasher
    // starts over afterwards.
    std::string FinalHex();
    // The digest of everything fed so far; the hasher goes on.
    std::string HexSoFar() const;
    // Bytes fed since the start (or the last FinalHex).
    int64_t length() const { return _length; }

    static std::string Of(std::string_view bytes);
    // The digest of the file at `path`, read in large pieces; throws
    // std::system_error when it cannot be read.
    static std::string OfFile(const std::string& path);
    // The digest of `length` bytes of the file at `path` from `offset`;
    // throws std::system_error when they cannot be read (a short file too).
    static std::string OfFileRange(const std::string& path, int64_t offset, int64_t length);
    // Feeds `length` bytes of the file at `path` from `offset` into `hasher`.
    static void FeedFileRange(Sha256& hasher, const std::string& path, int64_t offset, int64_t length);

    // True for 64 hexadecimal digits in either case.
    static bool IsHexDigest(std::string_view text);

  private:
    void Begin();

    struct ContextFree {
        void operator()(evp_md_ctx_st* context) const;
    };
    std::unique_ptr<evp_md_ctx_st, ContextFree> _context;
    int64_t _length = 0;
};

}  // namespace rovane::formats
