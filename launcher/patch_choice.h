// PatchChoice: which patch of the side file "ver.deltas", if any, a device
// fetches instead of a changed record: one whose base is the device's
// current content of that record — its loose file when there is one (length
// and CRC as read now), else its record in the data file (length and CRC as
// the index lists them; the result is checked against the record anyway,
// so damaged bytes there only cost the fall-back to the whole file). Pure
// lookup apart from hashing a loose file; main thread (it reads the disk).
#pragma once

#include <optional>
#include <string>

#include "formats/delta_index.h"
#include "formats/vfile.h"
#include "launcher/patch_applier.h"
#include "launcher/vdisk.h"

namespace rovane::launcher {

struct PatchChoice {
    formats::DeltaIndex::Patch patch;
    PatchApplier::Base base;

    // The patch for `record` (from the server's "ver") given what the device
    // holds in `saveFolder` and its data file `disk`; absent when the side
    // file has none for this target or the device holds no listed base.
    static std::optional<PatchChoice> For(const formats::DeltaIndex& index, const formats::VFile& record,
                                          const VDisk& disk, const std::string& saveFolder);
};

}  // namespace rovane::launcher
