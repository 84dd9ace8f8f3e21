// PublicationSigner: signs a published folder (the "ver" and "res" that
// VersionsBuilder::Build wrote, and the files "ver" lists) by writing its
// SignedStatement beside "ver" as "ver.sig". Every listed file is read and
// hashed (SHA-256) and must have the length its record says, so a statement
// never vouches for bytes that are not there. Used by the publishing tools;
// nothing on the device calls it. Any thread; one folder at a time.
#pragma once

#include <cstdint>
#include <string>

#include "formats/signed_statement.h"

namespace rovane::tools {

class SigningKey;

class PublicationSigner {
  public:
    // Writes `folder`/ver.sig atomically and returns the statement. Throws
    // std::runtime_error (a missing or damaged "ver", a listed file that is
    // missing or has another length) leaving any earlier ver.sig in place.
    // When `folder` holds a side file of patches ("ver.deltas"), it and every
    // patch it lists are covered too; the patches are read below
    // `patchFolder` (empty: `folder`) and must have the listed SHA-256.
    static formats::SignedStatement Sign(const std::string& folder, const SigningKey& key, int64_t expires,
                                         const std::string& patchFolder = {});
    // The whole statement file: its Text() with `key` set to the signer's
    // fingerprint, and the signature line. Throws std::invalid_argument for a
    // name that cannot stand on one line.
    static std::string SignStatement(const formats::SignedStatement& statement, const SigningKey& key);
    // Removes a ver.sig left by an earlier signed publication (an unsigned
    // publication must not carry a statement about other bytes).
    static void RemoveStatement(const std::string& folder);
};

}  // namespace rovane::tools
