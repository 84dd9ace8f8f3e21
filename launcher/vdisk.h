// VDisk: the in-memory model of one data file "res" — its records in index
// order (`files`), the same records by name (`_data`, a later duplicate wins),
// and the offset where the contents begin (`_pos`) — and the writers that
// produce data files: Save packs loose files, Update merges fresh downloads
// with the records kept from the old data file.
//
// A data file is never rewritten in place: the new one is written beside it
// (name + TEMPORARY_SUFFIX), synced, and renamed over the old one only when
// complete, so a crash or a failure at any point leaves a usable old or new
// file. Kept contents are copied straight from the old data file at their
// offsets, in the kernel, never unpacked to loose files, and checked against
// their records' CRC-32 on a helper thread while they are copied: a damaged
// record is left out of the new file and handed back to the caller, which
// fetches it again. Writing to the disk starts while the copy goes on.
//
// The index must describe the file exactly: the contents' lengths add up to
// what follows the index, so every record lies inside the file and nothing
// follows the last one. A file that breaks this is refused by Load; Salvage
// takes from it what can be checked.
// The replaced file, and large packed loose files, are freed on a helper
// thread (base::CloseInBackground).
//
// The disk owns its records. Main thread only (Versions holds the device's disk).
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "base/binary_reader.h"
#include "base/binary_writer.h"
#include "base/io_buffer.h"
#include "formats/record_index.h"
#include "formats/vfile.h"

namespace rovane::launcher {

class VDisk {
  public:
    static constexpr std::string_view TEMPORARY_SUFFIX = ".new";
    // The copy buffer for sources without a file behind them.
    static constexpr size_t BUFFER_SIZE = base::IoBuffer::DEFAULT_SIZE;
    // Bytes written between requests to start writing them to the disk.
    static constexpr int64_t WRITEBACK_STEP = 16 << 20;
    // Packed loose files this large are freed on a helper thread.
    static constexpr int64_t FREE_IN_BACKGROUND_FROM = 1 << 20;
    // CheckRecords reads a data file in up to CHECK_PARTS parts at once (one
    // thread each), a part per CHECK_PART_FROM bytes of contents.
    static constexpr int64_t CHECK_PARTS = 4;
    static constexpr int64_t CHECK_PART_FROM = int64_t(64) << 20;

    // A record whose bytes in the data file are not what its record says.
    struct Damage {
        formats::VFile record;
        std::string why;
    };

    std::vector<formats::VFile> files;
    std::string name;
    // Test seam: called before each record's content is copied into a new
    // data file; throwing from it (or ending the process) stops the write there.
    std::function<void(const formats::VFile&)> beforeCopy;

    VDisk() = default;
    VDisk(VDisk&&) = default;
    VDisk& operator=(VDisk&&) = default;
    VDisk(const VDisk&) = delete;
    VDisk& operator=(const VDisk&) = delete;

    bool Exists() const { return !files.empty(); }
    void AddFile(formats::VFile file);
    void AddFile(std::string fileName, int64_t len, std::string hash);

    // Appends the whole file at `path` to `writer`.
    void WriteFile(const std::string& path, base::BinaryWriter& writer);
    // Appends `len` bytes from the stream's position; EndOfStreamError when
    // the stream holds fewer.
    void WriteStream(int64_t len, base::BinaryReader& stream, base::BinaryWriter& writer);

    // Loads the index of the data file at `path`; false (the disk unchanged)
    // when there is no such file. A truncated or damaged index, or one whose
    // lengths do not add up to exactly the contents that follow it, throws,
    // and the disk is then unchanged as well.
    bool Load(const std::string& path);
    // Replaces the records with the index read from `reader` (count and
    // records), sets `_pos` to the end of the index and places the records.
    // Contents that do not fill the rest of the source exactly are refused.
    void LoadIndex(base::BinaryReader& reader);
    // Loads what can be used of a data file whose index is readable but does
    // not match its contents (cut short, lengths that add up short or long):
    // the records whose contents lie wholly inside the file, at the offsets
    // the index gives them, unchecked (CheckRecords tells which hold their
    // bytes). `knownLength`, when given, may name the length a record really
    // has (the version file lists it with the same hash): a damaged length in
    // the index then moves no other record. Returns the records left out.
    // Throws (the disk unchanged) when the index itself cannot be read.
    std::vector<formats::VFile> Salvage(
        const std::string& path,
        const std::function<std::optional<int64_t>(const formats::VFile&)>& knownLength = {});
    // Reads every record's bytes from the data file `name` once, in file
    // order, and returns those that are not what their records say: outside
    // the file, another CRC-32, or (when `signedDigest` gives a SHA-256 for
    // the record) another SHA-256, in file order. Large files are read in
    // parts on several threads (`signedDigest` is then called from them).
    // Throws when the file cannot be read.
    std::vector<Damage> CheckRecords(
        const std::function<std::string(const formats::VFile&)>& signedDigest = {}) const;
    void Reindex();

    // The record for the file at `path`: by its name relative to the data
    // file's folder, else by the final component. `hash` is not consulted.
    std::optional<formats::VFile> GetFile(std::string_view path, std::string_view hash = {}) const;
    // The same record in place (no copy), or null; valid until the disk changes.
    const formats::VFile* FindFile(std::string_view path) const;

    // Rebuilds the data file at `dataPath`: the loose files of `newFiles`
    // first, in order, then the records of `saveFiles` that are not among
    // them and were not carried already. A kept record comes from its loose
    // file when one of its length and CRC-32 lies beside the data file, else
    // from the old data file, checked against its CRC-32 as it is copied; a
    // loose file that is not the record's content (stale) goes. The loose
    // files are deleted after the new data file is in place. Returns the kept
    // records whose bytes were damaged: they are left out of the new file
    // (fetch them again). The disk itself is not changed. `stagedPaths[i]`,
    // when given and not empty, is where the content of newFiles[i] lies
    // instead of its loose file (a download kept at its temporary path): it
    // is packed from there and removed, and so is a loose file of that name.
    std::vector<Damage> Update(const std::string& dataPath, const std::vector<formats::VFile>& newFiles,
                               const std::vector<formats::VFile>& saveFiles,
                               const std::vector<std::string>& stagedPaths = {});
    // Where new file i lies when it is not its loose file, or empty. Asked
    // when the file is read and when it is removed, so that a merge of many
    // files holds no list of their paths.
    using StagedPathOf = std::function<std::string(size_t newFile)>;
    // The same for records that other lists hold (the server's list, this
    // disk's own records), so that a merge of many records copies none.
    std::vector<Damage> Update(const std::string& dataPath, std::span<const formats::VFile* const> newFiles,
                               std::span<const formats::VFile* const> saveFiles,
                               const StagedPathOf& stagedPathOf = {});
    // Writes the data file at `name` from the loose files beside it; they stay.
    void Save();
    void Clear();

    int64_t ContentStart() const { return _pos; }
    int64_t ContentLength() const { return _len; }

  private:
    // Where the content of one record of a new data file comes from.
    struct Source {
        const formats::VFile* record;
        // From the record's loose file beside the data file; else from the
        // old data file at record->offset. (The path is made when it is
        // read: 100,000 of them held at once would weigh more than the records.)
        bool loose = false;
        // The loose file lies elsewhere (a download kept at its temporary
        // path): new file `newFile`'s staged path.
        bool staged = false;
        uint32_t newFile = 0;
    };
    static std::string LoosePath(const std::string& dir, const Source& source,
                                 const StagedPathOf& stagedPathOf);
    // Writes the data file from `sources` and puts it in place. When a kept
    // record's bytes fail their check, nothing is replaced: the rest is only
    // checked, and every damaged record is returned.
    std::vector<Damage> WriteDataFile(const std::string& path, const std::vector<Source>& sources,
                                      base::BinaryReader* oldData, const StagedPathOf& stagedPathOf = {});
    // Reads the neighbouring kept records `run` from `fd`, starting at
    // `from`, checks each against its CRC-32 (adding failures to `damaged`)
    // and writes the bytes to `writer` while nothing has failed.
    static void CheckRun(int fd, int64_t from, const std::vector<const formats::VFile*>& run,
                         base::BinaryWriter* writer, std::vector<Damage>& damaged);
    // Appends the `length` bytes of the run at `from` to `writer` and checks
    // them as CheckRun does, both at once.
    static void CopyCheckedRun(int fd, int64_t from, int64_t length,
                               const std::vector<const formats::VFile*>& run, base::BinaryWriter& writer,
                               std::vector<Damage>& damaged);

    std::unique_ptr<base::IoBuffer> _buffers;  // made at the first copy that needs it
    formats::RecordIndex _data;                // positions in `files` by name
    int64_t _len = 0;
    int64_t _pos = 0;
};

}  // namespace rovane::launcher
