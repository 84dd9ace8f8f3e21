// PublicationTrust: what the launcher checks before it installs a signed
// publication, given the public key it trusts. A server's "ver" must come
// with a statement signed by that key that covers its exact bytes, has not
// expired and is not for a version below the highest one this device has
// installed (a rollback; a publication whose "ver" is the device's own is
// no rollback). The files shipped inside the app must be covered by their own
// statement (they do not expire). Every refusal is a TrustError whose text
// says why. The highest installed version is kept durably in a file outside
// the save folder, so that clearing the downloaded data does not reset it.
//
// Holds(): whether a file the device already has (packed in the data file or
// loose) has the SHA-256 a statement gives it, so that only such files are
// kept instead of downloaded; the data file's own statement ("res.sig", the
// one it was completed under) spares reading it again.
//
// Owned by the update controller; main thread only.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "formats/signed_statement.h"
#include "formats/trusted_key.h"
#include "formats/vfile.h"

namespace rovane::launcher {

class VDisk;

class PublicationTrust {
  public:
    // Seconds since the epoch.
    using Clock = std::function<int64_t()>;

    // Beside the save folder's data file: the statement it was completed under.
    static constexpr const char* DATA_STATEMENT = "res.sig";
    static constexpr const char* HIGHEST_FILE = "signed-version";

    // `highestPath`: the file that remembers the highest installed version.
    PublicationTrust(formats::TrustedKey key, std::string highestPath, Clock now = nullptr);

    const formats::TrustedKey& key() const { return _key; }

    // A server's publication; `statement` is absent when the server has none.
    formats::SignedStatement CheckServer(std::string_view ver, const std::optional<std::string>& statement,
                                         std::string_view deviceVer) const;
    // The publication shipped inside the app.
    formats::SignedStatement CheckShipped(std::string_view ver,
                                          const std::optional<std::string>& statement) const;

    // The highest version installed under a signed statement; -1 for none.
    int32_t HighestInstalled() const;
    // A signed version was installed: remembered when it is the highest yet.
    // Throws std::system_error when it cannot be written.
    void Installed(int32_t version);

    // Whether the file of `record` that the device holds has the SHA-256
    // that `wanted` gives it: the loose file at `loosePath` when there is one
    // of the record's length, else the record's bytes in the data file
    // `disk` (vouched for by `dataStatement` when that gives the same digest,
    // else read). False for a file the device does not hold.
    bool Holds(const formats::SignedStatement& wanted, const formats::VFile& record, const VDisk& disk,
               const formats::SignedStatement* dataStatement, const std::string& loosePath) const;

    // The statement kept with the data file at `path`, when it opens with the key.
    std::optional<formats::SignedStatement> ReadStatement(const std::string& path) const;

  private:
    int64_t Now() const;

    formats::TrustedKey _key;
    std::string _highestPath;
    Clock _now;
};

}  // namespace rovane::launcher
