// DataFileCheck: the check of a device's save folder record by record, and
// its repair from a download server, outside the launcher (`rovane verify`).
//
// Check() reads the data file "res" once at disk speed: its index against
// its contents (lengths that add up exactly, every record inside), every
// record's CRC-32 and, with a trusted key, every record's SHA-256 against the
// signed statement beside it ("ver.sig", else the data file's own "res.sig");
// and the device's "ver" against the index (every file it lists is packed,
// with its length and hash). It changes nothing.
//
// Repair() fetches exactly what Check() found damaged: the records (or the
// whole data file when not even its index can be read) from the server at
// `baseUrl`, as the server's "ver" lists them (it must be the device's
// publication: a server that moved on is an update, which is the launcher's
// job), checked by length and CRC-32 as they arrive (Download), then merges
// them into the data file with the kept records (VDisk::Update, which checks
// those again) and checks the result. A failure leaves the old data file in
// place.
//
// Owns nothing beyond one call; main thread only (its transfers run on a web
// request system of its own, serviced while it waits).
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace rovane::launcher {

class DataFileCheck {
  public:
    struct Options {
        std::string saveFolder;      // holds "ver" and "res"
        std::string trustedKeyPem;   // empty: no SHA-256 check
        std::string baseUrl;         // the server (Repair only), ending in "/"
        std::string platformFolder;  // below baseUrl; empty: none
    };
    struct Damaged {
        std::string name;  // a record's name, or "res" for the data file as a whole
        std::string why;
    };
    struct Result {
        size_t records = 0;  // in the data file's index (as far as it reads)
        int64_t length = 0;  // of the data file
        std::vector<Damaged> damaged;
        bool wholeFile = false;  // the index cannot be read: only a new data file helps
        bool repaired = false;
        std::string repairProblem;  // why Repair() did not repair
        size_t fetchedFiles = 0;
        int64_t fetchedBytes = 0;
    };

    explicit DataFileCheck(Options options);

    // Throws std::runtime_error when there is no data file or the statement
    // cannot be used (missing, another key, a bad signature, another
    // publication than the device's "ver").
    Result Check() const;
    // Repairs what `result` (from Check()) lists; sets repaired, or
    // repairProblem, and the fetched counts.
    void Repair(Result& result) const;

  private:
    std::string Path(const std::string& name) const;
    std::string Url(const std::string& name) const;
    // Fetches `url` into `path` checked by `len` and `hash`; the error text,
    // empty on success.
    std::string Fetch(const std::string& url, const std::string& name, const std::string& path,
                      const std::string& hash, int64_t len) const;

    Options _options;
};

}  // namespace rovane::launcher
