// The signing options that the publishing verbs share (`publish`, and any
// verb that publishes a folder): --sign-key NAME.key signs the publication
// (its statement "ver.sig" beside "ver"), --expires says until when the
// statement holds. Without --sign-key a publication is unsigned and an
// earlier "ver.sig" in its folder goes. Main thread of the command line.
#pragma once

#include <CLI/CLI.hpp>
#include <cstdint>
#include <memory>
#include <string>

namespace rovane::tools {
class SigningKey;
}

namespace rovane::tools {

struct SigningOptions {
    static constexpr const char* DEFAULT_EXPIRY = "30d";

    std::string keyFile;
    std::string expires = DEFAULT_EXPIRY;
};

void AddSigningOptions(CLI::App& command, SigningOptions& options);

// The expiry time (seconds since the epoch) that `text` names: a duration
// from `now` ("30d", "12h", "90m", "3600s", "3600") or a UTC date or time
// ("2026-07-01", "2026-07-01T12:00:00Z"). Throws std::invalid_argument.
int64_t ParseExpiry(const std::string& text, int64_t now);

// The signing of one publication, checked before anything is published: the
// key is read and the expiry worked out at construction (std::runtime_error
// or std::invalid_argument saying why not).
class PublicationSigning {
  public:
    explicit PublicationSigning(const SigningOptions& options);
    ~PublicationSigning();
    PublicationSigning(const PublicationSigning&) = delete;
    PublicationSigning& operator=(const PublicationSigning&) = delete;

    // Signs the publication in `folder` when a key was given (the line to
    // tell the user), else removes an earlier statement (an empty text). The
    // patches that its side file lists are read below `patchFolder` (empty:
    // `folder`).
    std::string Apply(const std::string& folder, const std::string& patchFolder = {}) const;

  private:
    std::unique_ptr<tools::SigningKey> _key;
    int64_t _expires = 0;
};

}  // namespace rovane::tools
