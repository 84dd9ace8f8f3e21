// DeltaIndex: the side file "ver.deltas" that a publication with patches
// keeps beside "ver". "ver" and "res" are untouched by patches, so a device
// that does not read this file updates as before. For each record of "ver"
// that changed in the last few versions it lists the patches that turn an
// earlier content of that record (its base, named by length and CRC) into
// the record's bytes. UTF-8 text, one item per line, numbers in decimal:
//
//   Rovane deltas 1
//   version 4
//   record <len> <crc> <name>                       (the target: "ver"'s record)
//   patch <baseLen> <baseCrc> <form> <len> <crc> <sha256> <path>
//   ...                                             (patches of the record above)
//
// `form` is "bytes" (a patch of the stored bytes) or "decrypted" (a patch of
// the bundle with its encrypted assembly assets decrypted, see
// DecryptedBundle). `path` is relative to the folder of "ver". A target
// names the record's length and CRC, so a side file that is older or newer
// than "ver" never makes a device build other bytes than the record's.
// Plain value; any thread.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace rovane::formats {

struct DeltaIndex {
    static constexpr const char* FILE_NAME = "ver.deltas";
    static constexpr const char* HEADER = "Rovane deltas 1";
    static constexpr const char* FORM_BYTES = "bytes";
    static constexpr const char* FORM_DECRYPTED = "decrypted";

    struct Patch {
        int64_t baseLen = 0;
        std::string baseCrc;
        std::string form = FORM_BYTES;
        int64_t len = 0;
        std::string crc;
        std::string sha256;
        std::string path;
    };
    struct Record {
        std::string name;
        int64_t len = 0;
        std::string crc;
        std::vector<Patch> patches;
    };

    int32_t version = 0;
    std::vector<Record> records;

    std::string Text() const;
    // Throws base::InvalidDataError saying which line is wrong: unknown
    // items, bad numbers, a patch path that leaves the folder.
    static DeltaIndex Parse(std::string_view text);
    // Absent when there is no such file; throws like Parse for a bad one.
    static std::optional<DeltaIndex> ReadFile(const std::string& path);

    // The record for `name` whose target is `len` and `crc` (CRC compared
    // ignoring case), or null.
    const Record* Find(std::string_view name, int64_t len, std::string_view crc) const;
    // The patch of `record` whose base is `baseLen` and `baseCrc`, or null.
    static const Patch* FindPatch(const Record& record, int64_t baseLen, std::string_view baseCrc);
};

}  // namespace rovane::formats
