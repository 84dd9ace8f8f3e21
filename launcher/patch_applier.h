// PatchApplier: builds a record's new content from a zstd patch (made in
// libzstd's patch-from mode, the base as the reference) and the content the
// device already holds, straight into the record's loose file. The base and
// the output file are mapped, the patch is read in pieces, and the decoder
// writes into (and matches against) the mapped output instead of a window of
// its own, so the heap holds a few buffers whatever the file's size (a patch
// of the "decrypted" form holds the assembly's bundle in memory; it is small).
//
// Nothing that does not match the record is ever installed: the output goes
// to a temporary file beside the loose file (TEMPORARY_SUFFIX), its length,
// CRC (and SHA-256 when the publication is signed) are checked, and only
// then is it synced and renamed into place. Any failure, a kill included,
// leaves no loose file behind (a temporary one at most, replaced next time).
// Stateless; any thread, one output path at a time.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>

namespace rovane::launcher {

class PatchApplier {
  public:
    static constexpr const char* TEMPORARY_SUFFIX = ".patching";
    // The largest window a patch may ask for (2 GiB): a damaged frame header
    // never makes the device reserve more.
    static constexpr int WINDOW_LOG_MAX = 31;

    // Where the base lies: `length` bytes of the file `path` from `offset`
    // (a loose file, or a record inside the data file).
    struct Base {
        std::string path;
        int64_t offset = 0;
        int64_t length = 0;
    };
    // What the result must be.
    struct Target {
        int64_t len = 0;
        std::string crc;
        std::string sha256;  // empty: not checked (an unsigned publication)
    };
    struct Options {
        std::string form = "bytes";  // DeltaIndex::FORM_BYTES or FORM_DECRYPTED
        std::string key;             // the assembly key, for FORM_DECRYPTED
        // Test seam: called after each piece written to the temporary file.
        std::function<void(int64_t written)> afterPiece;
    };

    // Applies the patch file `patchPath` to `base` and installs the result at
    // `outputPath`. Absent on success, else the reason (the patch is damaged,
    // the base is not the patch's, the result has other bytes than `target`).
    static std::optional<std::string> Apply(const Base& base, const std::string& patchPath,
                                            const std::string& outputPath, const Target& target,
                                            const Options& options);
};

}  // namespace rovane::launcher
