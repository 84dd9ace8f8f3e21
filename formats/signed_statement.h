// SignedStatement: what a publisher vouches for when it signs a publication,
// kept beside "ver" as "ver.sig": the resource version, an expiry time, the
// SHA-256 of the exact bytes of "ver" and the SHA-256 of every file that
// "ver" lists (the data file first, then the packed files, in record order).
// The file is UTF-8 text, one item per line, followed by the Ed25519
// signature of everything before it:
//
//   Rovane signed publication 1
//   key 1f2e3d4c5b6a7988          (fingerprint of the signing key)
//   version 2
//   expires 1767225600            (seconds since 1970-01-01 UTC)
//   ver <64 hex digits>
//   file <64 hex digits> <length> <name>     (one per record of "ver")
//   deltas <64 hex digits> <length> ver.deltas   (a publication with patches)
//   patch <64 hex digits> <length> <path>    (one per patch that file lists)
//   signature <128 hex digits>
//
// The publishing tools write it (PublicationSigner); the device reads it.
// Open() believes nothing before the signature checks out; CheckCovers()
// then ties the statement to the bytes of a "ver". Refusals are TrustError
// with a text for the user. Plain value; any thread.
#pragma once

#include <cstdint>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace rovane::formats {

class TrustedKey;

// A publication the launcher refuses to install, and why.
class TrustError : public std::runtime_error {
  public:
    using std::runtime_error::runtime_error;
};

struct SignedStatement {
    static constexpr const char* FILE_NAME = "ver.sig";
    static constexpr const char* HEADER = "Rovane signed publication 1";

    struct File {
        std::string sha256;
        int64_t len = 0;
        std::string name;
    };

    std::string key;  // fingerprint of the signing key
    int32_t version = 0;
    int64_t expires = 0;
    std::string verSha256;
    std::vector<File> files;
    // The side file of patches and the patches it lists (DeltaIndex), in
    // that order; empty for a publication without patches.
    std::vector<File> deltas;

    // The signed text (everything but the signature line).
    std::string Text() const;

    // Reads a statement file and checks its signature with `trusted`. Throws
    // TrustError: not a statement, signed by another key, a bad signature.
    static SignedStatement Open(std::string_view fileBytes, const TrustedKey& trusted);

    // Throws TrustError unless the statement describes exactly `verBytes`:
    // their SHA-256, their version number and their records (names and
    // lengths, in order).
    void CheckCovers(std::string_view verBytes) const;
    // Throws TrustError when the statement expired before `now` (seconds
    // since the epoch).
    void CheckNotExpired(int64_t now) const;

    // The entry for `name`, or null.
    const File* Find(std::string_view name) const;
    // The entry of the side file or of the patch at `path`, or null.
    const File* FindDelta(std::string_view path) const;

    // "2026-01-01 00:00:00 UTC".
    static std::string TimeText(int64_t secondsSinceEpoch);
};

}  // namespace rovane::formats
