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
// offsets (in the kernel where possible, neighbours as one range), never
// unpacked to loose files; writing to the disk starts while the copy goes on.
// The replaced file, and large packed loose files, are freed on a helper
// thread (base::CloseInBackground).
//
// The disk owns its records. Main thread only (Versions holds the device's disk).
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "base/binary_reader.h"
#include "base/binary_writer.h"
#include "base/io_buffer.h"
#include "launcher/record_index.h"
#include "launcher/vfile.h"

namespace Rovane::Core {

class VDisk {
public:
    static constexpr std::string_view TEMPORARY_SUFFIX = ".new";
    // The copy buffer for sources without a file behind them.
    static constexpr size_t BUFFER_SIZE = base::IoBuffer::DEFAULT_SIZE;
    // Bytes written between requests to start writing them to the disk.
    static constexpr int64_t WRITEBACK_STEP = 16 << 20;
    // Packed loose files this large are freed on a helper thread.
    static constexpr int64_t FREE_IN_BACKGROUND_FROM = 1 << 20;

    std::vector<VFile> files;
    std::string name;
    // Test seam: called before each record's content is copied into a new
    // data file; throwing from it (or ending the process) stops the write there.
    std::function<void(const VFile&)> beforeCopy;

    VDisk() = default;
    VDisk(VDisk&&) = default;
    VDisk& operator=(VDisk&&) = default;
    VDisk(const VDisk&) = delete;
    VDisk& operator=(const VDisk&) = delete;

    bool Exists() const { return !files.empty(); }
    void AddFile(VFile file);
    void AddFile(std::string fileName, int64_t len, std::string hash);

    // Appends the whole file at `path` to `writer`.
    void WriteFile(const std::string& path, base::BinaryWriter& writer);
    // Appends `len` bytes from the stream's position; EndOfStreamError when
    // the stream holds fewer.
    void WriteStream(int64_t len, base::BinaryReader& stream, base::BinaryWriter& writer);

    // Loads the index of the data file at `path`; false (the disk unchanged)
    // when there is no such file. A truncated or damaged index throws, and
    // the disk is then unchanged as well.
    bool Load(const std::string& path);
    // Replaces the records with the index read from `reader` (count and
    // records), sets `_pos` to the end of the index and places the records.
    // Contents that would extend past the end of the source are refused.
    void LoadIndex(base::BinaryReader& reader);
    void Reindex();

    // The record for the file at `path`: by its name relative to the data
    // file's folder, else by the final component. `hash` is not consulted.
    std::optional<VFile> GetFile(std::string_view path, std::string_view hash = {}) const;
    // The same record in place (no copy), or null; valid until the disk changes.
    const VFile* FindFile(std::string_view path) const;

    // Rebuilds the data file at `dataPath`: the loose files of `newFiles`
    // first, in order, then the records of `saveFiles` that have no loose
    // file and were not carried already, copied from the old data file. The
    // loose files are deleted after the new data file is in place. The disk
    // itself is not changed.
    void Update(const std::string& dataPath, const std::vector<VFile>& newFiles,
                const std::vector<VFile>& saveFiles);
    // Writes the data file at `name` from the loose files beside it; they stay.
    void Save();
    void Clear();

    int64_t ContentStart() const { return _pos; }
    int64_t ContentLength() const { return _len; }

private:
    // Where the content of one record of a new data file comes from.
    struct Source {
        const VFile* record;
        std::string loosePath;  // empty: from the old data file at record->offset
    };
    void WriteDataFile(const std::string& path, const std::vector<Source>& sources, base::BinaryReader* oldData);

    std::unique_ptr<base::IoBuffer> _buffers;  // made at the first copy that needs it
    RecordIndex _data;  // positions in `files` by name
    int64_t _len = 0;
    int64_t _pos = 0;
};

}  // namespace Rovane::Core
