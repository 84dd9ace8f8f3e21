// DecryptedBundle: the form of a bundle that patches of the game assembly's
// bundle are made against. The assembly (and its symbol file) is stored
// AES-ECB encrypted, so one inserted byte changes every block after it and a
// patch of the stored bytes is as large as the file. The decrypted form is
// the same bundle with those assets' blocks decrypted in place (the padding
// kept, so lengths, offsets and the index stay as they are); Encrypt() turns
// it back into the stored bytes, block for block. A device that holds the
// key can therefore patch the decrypted form and check the re-encrypted
// result against the record. Stateless; any thread.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace rovane::launcher {

class DecryptedBundle {
  public:
    // True when `bundle` is a bundle that holds an encrypted assembly asset.
    static bool HasEncryptedAssets(std::string_view bundle);
    // The decrypted form of `bundle`; absent when it is not a bundle with
    // such assets, a region is not whole blocks, or the key is not an AES key.
    static std::optional<std::string> Decrypt(std::string_view bundle, std::string_view key);
    // The stored bytes for the decrypted form `decrypted`; absent as above.
    static std::optional<std::string> Encrypt(std::string_view decrypted, std::string_view key);
};

}  // namespace rovane::launcher
