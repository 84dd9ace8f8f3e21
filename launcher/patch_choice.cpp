/*
 * Matches the target first and the base second: an index entry must have the record's name, length
 * and hash, and one of its patches must start from content the device holds. The path built from
 * the save folder serves twice, as the loose file on disk and as the name looked up in the data
 * file.
 */
#include "launcher/patch_choice.h"

#include "base/files.h"
#include "formats/record_paths.h"
#include "formats/utility.h"

namespace rovane::launcher {

std::optional<PatchChoice> PatchChoice::For(const formats::DeltaIndex& index, const formats::VFile& record,
                                            const VDisk& disk, const std::string& saveFolder) {
    const formats::DeltaIndex::Record* entry = index.Find(record.name, record.len, record.hash);
    if (!entry || entry->patches.empty()) return std::nullopt;
    const std::string loose = formats::detail::JoinRecordPath(saveFolder, record.name);
    if (auto length = base::FileLength(loose)) {
        // A loose file is what the device uses, so it is the only base.
        // Hashed only when a base of its length is listed.
        bool listed = false;
        // With listed base lengths 100 and 250, a loose file of 180 bytes ends the search here,
        // without a CRC run over it.
        for (const auto& candidate : entry->patches) listed = listed || candidate.baseLen == *length;
        if (!listed) return std::nullopt;
        const formats::DeltaIndex::Patch* patch =
            formats::DeltaIndex::FindPatch(*entry, *length, formats::Utility::GetFileCRC32Hash(loose));
        if (!patch) return std::nullopt;
        return PatchChoice{*patch, {loose, 0, *length}};
    }
    const formats::VFile* packed = disk.Exists() ? disk.FindFile(loose) : nullptr;
    if (!packed || packed->offset < 0) return std::nullopt;
    const formats::DeltaIndex::Patch* patch =
        formats::DeltaIndex::FindPatch(*entry, packed->len, packed->hash);
    if (!patch) return std::nullopt;
    return PatchChoice{*patch, {disk.name, packed->offset, packed->len}};
}

}  // namespace rovane::launcher
