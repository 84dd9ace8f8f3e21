// PatchDownloads: the patches one update fetches in place of whole files.
// The controller gives it the server's side file "ver.deltas" (checked
// against the signed statement in signed mode), asks it for each changed
// record whether a patch fits what the device holds (PatchChoice), and
// tracks each patch's download by its record id. When the downloads are
// done it applies every fetched patch to its loose file (PatchApplier) and
// returns the records whose patch could not be used: dropped by the
// download manager (missing, damaged, refused), its base gone, or a result
// with other bytes than the record. Those come whole in the same run;
// nothing that does not match the record is installed.
//
// Owned by the update controller; main thread only (it reads the disk).
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "formats/delta_index.h"
#include "formats/vfile.h"
#include "launcher/patch_choice.h"
#include "launcher/vdisk.h"

namespace rovane::formats {
struct SignedStatement;
}  // namespace rovane::formats

namespace rovane::launcher {

class Downloader;

class PatchDownloads {
  public:
    // Where the side file's patch paths lie, below the save folder as on
    // the server; removed once an update is complete.
    static constexpr const char* FOLDER = "ver.d";
    // The most bytes a server's side file may have.
    static constexpr int64_t MAX_INDEX_BYTES = int64_t{64} << 20;

    // Test seam handed to PatchApplier: called after each piece written.
    std::function<void(int64_t written)> afterPiece;

    // What the device may use: the side file, the statement that vouches for
    // it and its patches (null: unsigned), the assembly key (empty: patches
    // of the decrypted form are not used).
    void SetIndex(formats::DeltaIndex index, const formats::SignedStatement* statement, std::string key);
    bool HasIndex() const { return _index.has_value(); }

    // The patch to fetch for `record` (the server's), given what the device
    // holds in `saveFolder` and its data file `disk`; absent when none fits
    // or the statement does not vouch for it.
    std::optional<PatchChoice> Choose(const formats::VFile& record, const VDisk& disk,
                                      const std::string& saveFolder) const;
    // The download `downloadId` fetches `patch` for `record`.
    void Track(int32_t downloadId, const formats::VFile& record, const formats::DeltaIndex::Patch& patch);
    // The record a download of a patch stands for once it was applied or
    // its whole file queued (the record's loose file is then in place, in
    // the record's order among the downloads); null for other downloads and
    // a patch not yet applied. `patchDownload` tells whether it is one.
    const formats::VFile* Settled(int32_t downloadId, bool* patchDownload) const;

    // Applies every tracked patch that was fetched and not yet applied, to
    // the loose file of its record (the manager's record of the same id);
    // `sha256Of` gives a record's signed digest (empty: none). Returns the
    // records that must come whole.
    std::vector<formats::VFile> ApplyFetched(const Downloader& downloader, const VDisk& disk,
                                             const std::string& saveFolder,
                                             const std::function<std::string(const std::string&)>& sha256Of);
    // Bytes the tracked patches will write into loose files (for the free
    // space check): their records' lengths.
    int64_t OutputBytes() const;
    // Forgets the side file (a check fetches it again); tracked patches then fall back.
    void ForgetIndex() {
        _index.reset();
        _signed.reset();
    }
    // Forgets the downloads (the manager was cleared); the side file stays.
    void ForgetDownloads() { _plans.clear(); }
    void Clear();

  private:
    enum class State { Fetching, Applied, FellBack };
    struct Plan {
        formats::VFile record;
        formats::DeltaIndex::Patch patch;
        State state = State::Fetching;
    };
    // Why the patch of `plan` could not be applied; absent once its result is in place.
    std::optional<std::string> Apply(const Plan& plan, const std::string& patchPath, const VDisk& disk,
                                     const std::string& saveFolder, const std::string& sha256) const;

    std::optional<formats::DeltaIndex> _index;
    // The signed digests and lengths of the patches, by path (signed mode).
    std::optional<std::map<std::string, std::pair<std::string, int64_t>>> _signed;
    std::string _key;
    std::map<int32_t, Plan> _plans;
};

}  // namespace rovane::launcher
