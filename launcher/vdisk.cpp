/*
 * Packs many files into one data file: a record count, the records, then the contents back to back
 * in record order. Loading reads only the index and derives every offset from the running sum of
 * lengths, so order and lengths define the layout. Update builds a new data file from loose files
 * and ranges of the old one, writes it under a temporary name, renames it over the target and only
 * then deletes the loose files. Lookups use `_data`, which views the names held in `files`, so the
 * two must change together.
 */
#include "launcher/vdisk.h"

#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <unordered_set>
#include <system_error>

#include "base/concat.h"
#include "base/files.h"
#include "base/format.h"
#include "base/log.h"
#include "launcher/record_paths.h"

namespace Rovane::Core {

using detail::CheckRecordName;
using detail::JoinRecordPath;

void VDisk::AddFile(VFile file) {
    // Asked before push_back, which changes the answer. A reallocation moves the strings, and
    // short ones keep their characters inside the object, so views of them would dangle.
    const bool moves = files.size() == files.capacity();
    files.push_back(std::move(file));
    // The index views the names in the list: when the list moved, all of it again.
    if (moves) {
        _data.Rebuild(files);
    } else {
        _data.Add(files, files.size() - 1);
    }
}

void VDisk::AddFile(std::string fileName, int64_t len, std::string hash) {
    VFile file;
    file.name = std::move(fileName);
    file.len = len;
    file.hash = std::move(hash);
    AddFile(std::move(file));
}

// Copies `len` bytes from the reader's current position and leaves the reader just behind them,
// whichever of the two ways is taken.
void VDisk::WriteStream(int64_t len, base::BinaryReader& stream, base::BinaryWriter& writer) {
    if (len < 0) throw std::invalid_argument("negative copy length");
    if (stream.FileDescriptor() >= 0) {
        int64_t from = stream.Position();
        writer.CopyFromFile(stream.FileDescriptor(), from, len);
        // The descriptor copy is given its offset explicitly, so the reader's own position is
        // moved on by hand.
        stream.Seek(from + len);
        return;
    }
    // Made at the first copy that needs it and kept for later ones; two threads must therefore not
    // copy through the same VDisk.
    if (!_buffers) _buffers = std::make_unique<base::IoBuffer>(BUFFER_SIZE);
    while (len > 0) {
        size_t want = static_cast<size_t>(std::min<int64_t>(len, int64_t(_buffers->size())));
        size_t got = stream.ReadSome(_buffers->data(), want);
        // Without this, a source shorter than `len` would keep the loop running for ever.
        if (got == 0) throw base::EndOfStreamError();
        writer.WriteBytes(_buffers->data(), got);
        len -= static_cast<int64_t>(got);
    }
}

void VDisk::WriteFile(const std::string& path, base::BinaryWriter& writer) {
    auto reader = base::BinaryReader::OpenFile(path);
    WriteStream(reader.Length(), reader, writer);
}

bool VDisk::Load(const std::string& path) {
    if (!base::FileExists(path)) return false;
    auto reader = base::BinaryReader::OpenFile(path);
    // Read into a separate object, so that a damaged file, which throws, leaves the present
    // contents untouched. False means only that there is no file.
    VDisk loaded;
    loaded.LoadIndex(reader);
    // Moving the list hands over its storage without moving the elements, so the views in the
    // moved index stay valid.
    files = std::move(loaded.files);
    _data = std::move(loaded._data);
    _pos = loaded._pos;
    _len = loaded._len;
    name = path;
    return true;
}

void VDisk::LoadIndex(base::BinaryReader& reader) {
    Clear();
    int32_t count = VFile::ReadCount(reader);
    // With the room reserved, AddFile never has to rebuild the index during the loop.
    files.reserve(static_cast<size_t>(count));
    int64_t total = 0;
    for (int32_t i = 0; i < count; ++i) {
        VFile file;
        file.id = i;
        file.Deserialize(reader);
        // Compared before adding, so that the running total cannot overflow.
        if (file.len > reader.Length() - total)
            throw base::EndOfStreamError(base::Format(
                "The data file is truncated: its records describe more contents than the {0} bytes it holds.",
                reader.Length()));
        total += file.len;
        AddFile(std::move(file));
    }
    _pos = reader.Position();
    // Stricter than the check in the loop, which ignores the index's own size: in a 100-byte file
    // with a 30-byte index, 80 bytes of contents pass there but fail here, as 30 + 80 > 100.
    if (_pos + total > reader.Length())
        throw base::EndOfStreamError(
            base::Format("The data file is truncated: it needs {0} bytes of contents after its index at {1}, "
                         "but holds {2} bytes in all.",
                         total, _pos, reader.Length()));
    Reindex();
}

// Gives each record its place from `_pos` and the lengths before it: with `_pos` 40 and lengths
// 10, 0 and 5 the offsets are 40, 50 and 50, and `_len` is 15. AddFile sets no offsets, so they
// fit the list only after this has run.
void VDisk::Reindex() {
    _len = 0;
    for (auto& file : files) {
        file.offset = _pos + _len;
        _len += file.len;
    }
}

const VFile* VDisk::FindFile(std::string_view path) const {
    // The folder of the data file itself, with either separator accepted; a bare file name gives
    // an empty folder.
    const size_t slash = std::string_view(name).find_last_of("/\\");
    const std::string_view folder =
        slash == std::string_view::npos ? std::string_view() : std::string_view(name).substr(0, slash);
    return detail::FindRecord([&](std::string_view key) { return _data.Find(files, key); }, folder, path);
}

std::optional<VFile> VDisk::GetFile(std::string_view path, std::string_view) const {
    const VFile* file = FindFile(path);
    if (!file) return std::nullopt;
    // A copy, so it stays usable after the list changes; the second argument plays no part in the
    // lookup.
    return *file;
}

void VDisk::Clear() {
    // The index goes first because it views names that `files` owns.
    _data.clear();
    files.clear();
}

// A source with an empty `loosePath` is taken from `oldData` at its record's offset, so `oldData`
// may be null only when there is no such source. The order of `sources` becomes the order of both
// records and contents.
void VDisk::WriteDataFile(const std::string& path, const std::vector<Source>& sources, base::BinaryReader* oldData) {
    std::string temporary = path + std::string(TEMPORARY_SUFFIX);
    // Checked outside the try block, whose handler removes the temporary and would delete this
    // loose file with it.
    for (const auto& source : sources)
        if (source.loosePath == temporary)
            throw base::InvalidDataError(
                base::Format("The file '{0}' has the name of the data file's temporary copy.", temporary));
    try {
        auto writer = base::BinaryWriter::CreateFile(temporary);
        if (sources.size() > 0x7FFFFFFF) throw std::invalid_argument("Too many records for one data file.");
        writer.WriteInt32(static_cast<int32_t>(sources.size()));
        for (const auto& source : sources) source.record->Serialize(writer);
        int64_t unsynced = 0;
        for (size_t i = 0; i < sources.size();) {
            // Writing back in steps spreads the disk work, so the final Sync is not left with all
            // of it.
            if (unsynced >= WRITEBACK_STEP) {
                writer.StartWriteback();
                unsynced = 0;
            }
            const Source& source = sources[i];
            const VFile& record = *source.record;
            if (source.loosePath.empty()) {
                // Kept records that lie back to back in the old data file are
                // copied as one range (up to a writeback step).
                const int64_t from = record.offset;
                int64_t length = 0;
                // The first record always matches, since `length` is still 0, so the outer loop
                // advances. Records at 100 (20 bytes), 120 (30 bytes) and 200 give one range of 50
                // bytes from 100, then a new one at 200.
                for (; i < sources.size() && sources[i].loosePath.empty() && sources[i].record->offset == from + length &&
                       length < WRITEBACK_STEP;
                     ++i) {
                    if (beforeCopy) beforeCopy(*sources[i].record);
                    length += sources[i].record->len;
                }
                oldData->Seek(from);
                WriteStream(length, *oldData, writer);
                unsynced += length;
                continue;
            }
            ++i;
            if (beforeCopy) beforeCopy(record);
            auto loose = base::BinaryReader::OpenFile(source.loosePath);
            // Contents of another length would shift every later offset.
            if (loose.Length() != record.len)
                throw base::InvalidDataError(base::Format("The file '{0}' holds {1} bytes, but its record says {2}.",
                                                          source.loosePath, loose.Length(), record.len));
            WriteStream(record.len, loose, writer);
            unsynced += record.len;
        }
        // The contents must reach the disk before the rename; otherwise a power loss could leave
        // the final name on an incomplete file.
        writer.Sync();
        writer.Close();
        // The replaced file is held open across the rename, so that freeing it
        // happens when this descriptor closes, off this thread, instead of
        // inside the rename.
        const int replaced = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
        // The temporary lies in the same folder, so the rename swaps the files in one step: the
        // path names either the old data file or the finished new one.
        if (std::rename(temporary.c_str(), path.c_str()) != 0) {
            // Saved first, because close may overwrite errno.
            const int error = errno;
            if (replaced >= 0) ::close(replaced);
            throw std::system_error(error, std::generic_category(), base::Format("Could not replace '{0}'", path));
        }
        base::CloseInBackground(replaced);
    } catch (...) {
        // A failed removal is ignored so that the original exception reaches the caller.
        std::error_code ignored;
        std::filesystem::remove(temporary, ignored);
        throw;
    }
    // Makes the rename itself durable. Update deletes the loose files only after this, so their
    // contents are already in the data file by then.
    base::SyncFolder(path);
}

// Packs the loose files of `newFiles` first, then the records of `saveFiles` from the old data
// file. A kept record that also has a loose file gets into the result only through `newFiles`.
// This object's own list is not changed: it describes the new file only after another Load.
void VDisk::Update(const std::string& dataPath, const std::vector<VFile>& newFiles,
                   const std::vector<VFile>& saveFiles) {
    std::string dir = base::FolderPart(dataPath);
    // All names are checked before anything is written, since the paths built from them are later
    // opened and deleted.
    for (const auto& file : newFiles) CheckRecordName(file.name, dataPath);
    for (const auto& file : saveFiles) CheckRecordName(file.name, dataPath);

    std::vector<Source> sources;
    sources.reserve(newFiles.size() + saveFiles.size());
    const std::string dataName = base::FinalComponent(dataPath);
    const std::filesystem::path normalData = std::filesystem::path(dataPath).lexically_normal();
    for (const auto& file : newFiles) {
        std::string loose = JoinRecordPath(dir, file.name);
        // The loose files are deleted once packed: one that is the data file
        // itself would take the freshly built data file with it. (A checked
        // name has no "." or ".." segment: only one that ends like the data
        // file's name can be it.)
        if (base::FinalComponent(file.name) == dataName &&
            std::filesystem::path(loose).lexically_normal() == normalData)
            throw base::InvalidDataError(
                base::Format("The downloaded file '{0}' is the data file itself and cannot be packed into it.", loose));
        sources.push_back({&file, std::move(loose)});
    }

    std::optional<base::BinaryReader> oldData;
    std::unordered_set<std::string_view> carried;
    carried.reserve(saveFiles.size());
    for (const auto& file : saveFiles) {
        // A loose file of that name is a fresh download: it replaces the kept copy.
        if (base::FileExists(JoinRecordPath(dir, file.name))) continue;
        // A name listed twice is carried once, with its first record.
        if (!carried.insert(file.name).second) continue;
        // Opened at the first record that needs it, so a first build without a data file works
        // when nothing is kept.
        if (!oldData) oldData.emplace(base::BinaryReader::OpenFile(dataPath));
        // Subtracting avoids an overflow of offset + len. In a 1000-byte file a 200-byte record
        // may start at 800 at the latest; a record longer than the file makes the right side
        // negative and fails at any offset.
        if (file.len < 0 || file.offset < 0 || file.offset > oldData->Length() - file.len)
            throw base::InvalidDataError(
                base::Format("The record '{0}' lies outside the data file '{1}'.", file.name, dataPath));
        sources.push_back({&file, {}});
    }
    WriteDataFile(dataPath, sources, oldData ? &*oldData : nullptr);
    // The old data file is gone from the folder: this may be its last descriptor.
    if (oldData) base::CloseInBackground(oldData->ReleaseFileDescriptor());

    // A large loose file is held open while it is removed, so that freeing
    // its blocks happens on a helper thread (as for the old data file).
    std::vector<int> removed;
    for (const auto& file : newFiles) {
        std::string path = JoinRecordPath(dir, file.name);
        const int held = file.len >= FREE_IN_BACKGROUND_FROM ? ::open(path.c_str(), O_RDONLY | O_CLOEXEC) : -1;
        // A removal that fails does not stop the update: the new data file already holds the
        // contents.
        std::error_code error;
        if (std::filesystem::remove(path, error)) {
            base::Debug::Log(base::Concat("Delete:", path));
            removed.push_back(held);
        } else if (held >= 0) {
            ::close(held);
        }
    }
    base::CloseInBackground(std::move(removed));
}

// Builds the data file at `name` from loose files alone: every record needs one in that folder,
// with exactly the recorded length. Unlike Update, it leaves the loose files in place.
void VDisk::Save() {
    std::string dir = base::FolderPart(name);
    for (const auto& file : files) CheckRecordName(file.name, name);
    std::vector<Source> sources;
    sources.reserve(files.size());
    for (const auto& file : files) sources.push_back({&file, JoinRecordPath(dir, file.name)});
    WriteDataFile(name, sources, nullptr);
}

}  // namespace Rovane::Core
