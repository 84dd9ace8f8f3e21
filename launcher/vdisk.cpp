#include "launcher/vdisk.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <condition_variable>
#include <cstdio>
#include <exception>
#include <filesystem>
#include <functional>
#include <mutex>
#include <system_error>
#include <thread>
#include <unordered_set>

#include "base/concat.h"
#include "base/files.h"
#include "base/format.h"
#include "base/io_buffer.h"
#include "base/log.h"
#include "formats/crc32_digest.h"
#include "formats/record_paths.h"
#include "formats/sha256_digest.h"
#include "formats/utility.h"

namespace rovane::launcher {

using formats::detail::CheckRecordName;
using formats::detail::JoinRecordPath;

namespace {

// Calls consume(data, size) for the `length` bytes at `offset` of `fd`, piece
// by piece through the thread's scratch buffer; returns the bytes read
// (fewer when the file ends first).
template <typename Consume>
int64_t ReadRange(int fd, int64_t offset, int64_t length, Consume&& consume) {
    base::ScratchBuffer chunk;
    int64_t done = 0;
    while (done < length) {
        const size_t want = static_cast<size_t>(std::min<int64_t>(length - done, int64_t(chunk.size())));
        const ssize_t got = ::pread(fd, chunk.data(), want, offset + done);
        if (got < 0) {
            if (errno == EINTR) continue;
            throw std::system_error(errno, std::generic_category(), "Could not read the data file");
        }
        if (got == 0) break;
        consume(chunk.data(), static_cast<size_t>(got));
        done += got;
    }
    return done;
}

// One loose file to remove after a rebuild (its path made when it is
// removed), and how that went.
struct LooseRemoval {
    int64_t len = 0;
    int held = -1;  // a descriptor that keeps a large file's blocks until it closes
    bool removed = false;
};

// Removes the files, several at a time when there are many: removing a
// file is mostly the file system's work for that one file, which helper
// threads share (10,000 files of 16 KiB: 115 ms on one thread, 56-70 ms on
// four). A large file is held open while it is removed, so that freeing its
// blocks happens when the caller closes `held` on a helper thread (as for the
// old data file); a file that was not removed is closed here.
void RemoveLooseFiles(std::vector<LooseRemoval>& removals, const std::function<std::string(size_t)>& pathOf) {
    constexpr size_t THREADS = 4;
    constexpr size_t FILES_PER_THREAD = 512;
    std::atomic<size_t> next = 0;
    auto work = [&] {
        for (size_t i; (i = next.fetch_add(1, std::memory_order_relaxed)) < removals.size();) {
            LooseRemoval& removal = removals[i];
            const std::string path = pathOf(i);
            if (removal.len >= VDisk::FREE_IN_BACKGROUND_FROM)
                removal.held = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
            removal.removed = ::unlink(path.c_str()) == 0;
            if (!removal.removed && removal.held >= 0) {
                ::close(removal.held);
                removal.held = -1;
            }
        }
    };
    const size_t helpers = std::min(THREADS, removals.size() / FILES_PER_THREAD + 1) - 1;
    std::vector<std::jthread> threads;
    for (size_t i = 0; i < helpers; ++i) threads.emplace_back(work);
    work();
}

// Reads the small loose files of a rebuild on helper threads, a window
// ahead of the writer, which takes them in order: with many small files the
// cost is the opens and reads of each one, which the threads share, not the
// bytes. A file that cannot be read ahead is left to the writer, which reads
// it itself and fails as it would have.
class LooseReadAhead {
  public:
    static constexpr size_t THREADS = 3;
    // Files read ahead of the one the writer takes, at most.
    static constexpr size_t AHEAD = 64;
    // Larger files are copied in the kernel, in one call each.
    static constexpr int64_t SMALL_FROM = 64 * 1024;
    static constexpr size_t FILES_PER_THREAD = 256;

    // `wanted[i]`: whether the loose file of source i is read ahead; its
    // path is made when it is read (`pathOf`, called on the helper threads).
    LooseReadAhead(std::vector<char> wanted, std::function<std::string(size_t)> pathOf)
        : _wanted(std::move(wanted)), _pathOf(std::move(pathOf)), _slots(_wanted.size()) {
        const size_t reads = static_cast<size_t>(std::count(_wanted.begin(), _wanted.end(), char{1}));
        const size_t threads = std::min(THREADS, reads / FILES_PER_THREAD);
        for (size_t i = 0; i < threads; ++i) _threads.emplace_back([this] { Work(); });
    }
    ~LooseReadAhead() {
        {
            std::lock_guard lock(_mutex);
            _stopped = true;
        }
        _roomFreed.notify_all();
    }
    LooseReadAhead(const LooseReadAhead&) = delete;
    LooseReadAhead& operator=(const LooseReadAhead&) = delete;

    // The bytes of source i, once read; none when they were not read ahead.
    // Sources are taken in order.
    std::optional<std::string> Take(size_t i) {
        if (_threads.empty() || !_wanted[i]) return std::nullopt;
        std::unique_lock lock(_mutex);
        // What came before i is done with (the writer may have gone past
        // other sources): the window moves up to i.
        if (_taken < i) {
            _taken = i;
            _roomFreed.notify_all();
        }
        Slot& slot = _slots[i];
        _read.wait(lock, [&] { return slot.state != Slot::Waiting; });
        std::optional<std::string> bytes;
        if (slot.state == Slot::Read) bytes = std::move(slot.bytes);
        slot.bytes = std::string();
        _taken = i + 1;
        lock.unlock();
        _roomFreed.notify_all();
        return bytes;
    }

  private:
    struct Slot {
        enum State { Waiting, Read, Failed } state = Waiting;
        std::string bytes;
    };

    void Work() {
        while (true) {
            size_t i = 0;
            {
                std::unique_lock lock(_mutex);
                while (_next < _wanted.size() && !_wanted[_next]) ++_next;
                _roomFreed.wait(
                    lock, [&] { return _stopped || _next >= _wanted.size() || _next < _taken + AHEAD; });
                if (_stopped || _next >= _wanted.size()) return;
                i = _next++;
            }
            std::string bytes;
            const bool read = ReadSmallFile(_pathOf(i), bytes);
            {
                std::lock_guard lock(_mutex);
                _slots[i].state = read ? Slot::Read : Slot::Failed;
                _slots[i].bytes = std::move(bytes);
            }
            _read.notify_all();
        }
    }

    // The whole file when it is a regular file under SMALL_FROM bytes.
    static bool ReadSmallFile(const std::string& path, std::string& bytes) {
        const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
        if (fd < 0) return false;
        struct stat info {};
        bool read = ::fstat(fd, &info) == 0 && S_ISREG(info.st_mode) && info.st_size < SMALL_FROM;
        if (read) {
            bytes.resize(static_cast<size_t>(info.st_size));
            size_t done = 0;
            while (read && done < bytes.size()) {
                const ssize_t got =
                    ::pread(fd, bytes.data() + done, bytes.size() - done, static_cast<off_t>(done));
                if (got < 0 && errno == EINTR) continue;
                read = got > 0;
                if (read) done += static_cast<size_t>(got);
            }
        }
        ::close(fd);
        return read;
    }

    const std::vector<char> _wanted;
    const std::function<std::string(size_t)> _pathOf;
    std::vector<Slot> _slots;
    std::mutex _mutex;
    std::condition_variable _read;
    std::condition_variable _roomFreed;
    size_t _next = 0;
    size_t _taken = 0;
    bool _stopped = false;
    // Last: the threads end before the rest goes.
    std::vector<std::jthread> _threads;
};

std::string CrcMismatch(const formats::Crc32Digest& crc, const formats::VFile& record) {
    return base::Format("its bytes have the CRC-32 {0}, its record says {1}", crc.Text(), record.hash);
}

}  // namespace

void VDisk::CheckRun(int fd, int64_t from, const std::vector<const formats::VFile*>& run,
                     base::BinaryWriter* writer, std::vector<Damage>& damaged) {
    // Each piece is split at the records' ends; a record is judged when its
    // last byte has been seen.
    size_t current = 0;
    int64_t left = run.empty() ? 0 : run[0]->len;
    formats::Crc32Digest crc;
    auto finishCompleted = [&] {
        while (current < run.size() && left == 0) {
            if (!formats::Utility::VerifyCrc32Hash(crc.Text(), run[current]->hash))
                damaged.push_back({*run[current], CrcMismatch(crc, *run[current])});
            crc.Reset();
            ++current;
            if (current < run.size()) left = run[current]->len;
        }
    };
    finishCompleted();
    int64_t length = 0;
    for (const formats::VFile* record : run) length += record->len;
    ReadRange(fd, from, length, [&](const uint8_t* bytes, size_t size) {
        if (writer && damaged.empty()) writer->WriteBytes(bytes, size);
        while (size > 0) {
            const size_t take = static_cast<size_t>(std::min<int64_t>(left, int64_t(size)));
            crc.Update(bytes, take);
            bytes += take;
            size -= take;
            left -= static_cast<int64_t>(take);
            finishCompleted();
        }
    });
    for (; current < run.size(); ++current)
        damaged.push_back({*run[current], "the data file ends inside it"});
}

void VDisk::CopyCheckedRun(int fd, int64_t from, int64_t length,
                           const std::vector<const formats::VFile*>& run, base::BinaryWriter& writer,
                           std::vector<Damage>& damaged) {
    // The kernel copies the range (as cat and cp do) while a helper thread
    // reads the same bytes from the page cache for their CRC-32s: the check
    // then costs another core, not time. A run that fails its check was
    // copied all the same; the file it went into is not used.
    std::vector<Damage> found;
    std::exception_ptr failure;
    {
        std::jthread checker([&] {
            try {
                CheckRun(fd, from, run, nullptr, found);
            } catch (...) {
                failure = std::current_exception();
            }
        });
        writer.CopyFromFile(fd, from, length);
    }
    if (failure) std::rethrow_exception(failure);
    for (auto& damage : found) damaged.push_back(std::move(damage));
}

void VDisk::AddFile(formats::VFile file) {
    files.push_back(std::move(file));
    _data.Add(files, files.size() - 1);
}

void VDisk::AddFile(std::string fileName, int64_t len, std::string hash) {
    formats::VFile file;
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
    int32_t count = formats::VFile::ReadCount(reader);
    files.reserve(static_cast<size_t>(count));
    int64_t total = 0;
    for (int32_t i = 0; i < count; ++i) {
        formats::VFile file;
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
    if (_pos + total > reader.Length())
        throw base::EndOfStreamError(
            base::Format("The data file is truncated: it needs {0} bytes of contents after its index at {1}, "
                         "but holds {2} bytes in all.",
                         total, _pos, reader.Length()));
    // Lengths that add up short would place every record at the wrong bytes
    // once anything follows the last one.
    if (_pos + total != reader.Length())
        throw base::InvalidDataError(base::Format(
            "The data file's index does not match its contents: its records describe {0} bytes after "
            "the index at {1}, but {2} bytes follow it.",
            total, _pos, reader.Length() - _pos));
    Reindex();
}

std::vector<formats::VFile> VDisk::Salvage(
    const std::string& path,
    const std::function<std::optional<int64_t>(const formats::VFile&)>& knownLength) {
    auto reader = base::BinaryReader::OpenFile(path);
    const int32_t count = formats::VFile::ReadCount(reader);
    std::vector<formats::VFile> all;
    all.reserve(static_cast<size_t>(count));
    for (int32_t i = 0; i < count; ++i) {
        formats::VFile file;
        file.id = i;
        file.Deserialize(reader);
        if (knownLength) {
            if (auto length = knownLength(file)) file.len = *length;
        }
        all.push_back(std::move(file));
    }
    const int64_t start = reader.Position();
    const int64_t length = reader.Length();
    Clear();
    name = path;
    _pos = start;
    std::vector<formats::VFile> outside;
    int64_t offset = start;
    bool inside = true;
    for (auto& file : all) {
        // Past a length that cannot be right, no later offset can be either.
        if (file.len < 0 || file.len > length - offset) inside = false;
        if (!inside) {
            outside.push_back(std::move(file));
            continue;
        }
        file.offset = offset;
        offset += file.len;
        AddFile(std::move(file));
    }
    _len = offset - start;
    return outside;
}

std::vector<VDisk::Damage> VDisk::CheckRecords(
    const std::function<std::string(const formats::VFile&)>& signedDigest) const {
    auto data = base::BinaryReader::OpenFile(name);
    const int fd = data.FileDescriptor();
    ::posix_fadvise(fd, 0, 0, POSIX_FADV_SEQUENTIAL);
    // File order: each reader then goes through its part of the file from
    // its start to its end.
    std::vector<const formats::VFile*> order;
    order.reserve(files.size());
    int64_t total = 0;
    for (const auto& file : files) {
        order.push_back(&file);
        total += std::max<int64_t>(file.len, 0);
    }
    std::stable_sort(order.begin(), order.end(),
                     [](const formats::VFile* a, const formats::VFile* b) { return a->offset < b->offset; });
    // The digests (CRC-32 and SHA-256) are what bounds one core: a large file
    // is checked in parts of whole records, each on its own thread.
    static const int64_t cores = std::max(1u, std::thread::hardware_concurrency());
    const int64_t parts =
        std::clamp<int64_t>(total / CHECK_PART_FROM, 1, std::min<int64_t>(cores, CHECK_PARTS));
    std::vector<size_t> bounds = {0};
    int64_t seen = 0;
    for (size_t i = 0; i < order.size(); ++i) {
        seen += std::max<int64_t>(order[i]->len, 0);
        if (seen * parts >= total * int64_t(bounds.size()) && int64_t(bounds.size()) < parts)
            bounds.push_back(i + 1);
    }
    bounds.push_back(order.size());
    std::vector<std::vector<Damage>> found(bounds.size() - 1);
    std::vector<std::exception_ptr> failures(found.size());
    auto check = [&](size_t part) {
        try {
            for (size_t i = bounds[part]; i < bounds[part + 1]; ++i) {
                const formats::VFile& file = *order[i];
                if (file.offset < 0 || file.len < 0 || file.offset > data.Length() - file.len) {
                    found[part].push_back({file, "it lies outside the data file"});
                    continue;
                }
                const std::string sha256 = signedDigest ? signedDigest(file) : std::string();
                formats::Crc32Digest crc;
                formats::Sha256Digest sha;
                const int64_t read =
                    ReadRange(fd, file.offset, file.len, [&](const uint8_t* bytes, size_t size) {
                        crc.Update(bytes, size);
                        if (!sha256.empty()) sha.Update(bytes, size);
                    });
                if (read != file.len) {
                    found[part].push_back({file, "the data file ends inside it"});
                } else if (!formats::Utility::VerifyCrc32Hash(crc.Text(), file.hash)) {
                    found[part].push_back({file, CrcMismatch(crc, file)});
                } else if (!sha256.empty() && !formats::Utility::VerifyCrc32Hash(sha.Text(), sha256)) {
                    found[part].push_back(
                        {file, base::Format("its bytes have the SHA-256 {0}, the signed statement "
                                            "says {1}",
                                            sha.Text(), sha256)});
                }
            }
        } catch (...) {
            failures[part] = std::current_exception();
        }
    };
    {
        std::vector<std::jthread> helpers;
        for (size_t part = 1; part < found.size(); ++part) helpers.emplace_back(check, part);
        check(0);
    }
    std::vector<Damage> damaged;
    for (size_t part = 0; part < found.size(); ++part) {
        if (failures[part]) std::rethrow_exception(failures[part]);
        for (auto& damage : found[part]) damaged.push_back(std::move(damage));
    }
    return damaged;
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

const formats::VFile* VDisk::FindFile(std::string_view path) const {
    const size_t slash = std::string_view(name).find_last_of("/\\");
    const std::string_view folder =
        slash == std::string_view::npos ? std::string_view() : std::string_view(name).substr(0, slash);
    return formats::detail::FindRecord([&](std::string_view key) { return _data.Find(files, key); }, folder,
                                       path);
}

std::optional<formats::VFile> VDisk::GetFile(std::string_view path, std::string_view) const {
    const formats::VFile* file = FindFile(path);
    if (!file) return std::nullopt;
    return *file;
}

void VDisk::Clear() {
    // The index goes first because it views names that `files` owns.
    _data.clear();
    files.clear();
}

std::string VDisk::LoosePath(const std::string& dir, const Source& source, const StagedPathOf& stagedPathOf) {
    return source.staged ? stagedPathOf(source.newFile)
                         : formats::detail::JoinRecordPath(dir, source.record->name);
}

std::vector<VDisk::Damage> VDisk::WriteDataFile(const std::string& path, const std::vector<Source>& sources,
                                                base::BinaryReader* oldData,
                                                const StagedPathOf& stagedPathOf) {
    std::string temporary = path + std::string(TEMPORARY_SUFFIX);
    const std::string dir = base::FolderPart(path);
    for (const auto& source : sources)
        if (source.loose && LoosePath(dir, source, stagedPathOf) == temporary)
            throw base::InvalidDataError(
                base::Format("The file '{0}' has the name of the data file's temporary copy.", temporary));
    std::vector<Damage> damaged;
    try {
        auto writer = base::BinaryWriter::CreateFile(temporary);
        if (sources.size() > 0x7FFFFFFF) throw std::invalid_argument("Too many records for one data file.");
        writer.WriteInt32(static_cast<int32_t>(sources.size()));
        for (const auto& source : sources) source.record->Serialize(writer);
        std::vector<char> small(sources.size());
        for (size_t i = 0; i < sources.size(); ++i)
            small[i] = sources[i].loose && sources[i].record->len < LooseReadAhead::SMALL_FROM;
        LooseReadAhead readAhead(std::move(small),
                                 [&](size_t i) { return LoosePath(dir, sources[i], stagedPathOf); });
        int64_t unsynced = 0;
        for (size_t i = 0; i < sources.size();) {
            // Once a kept record failed its check the file is not used: the
            // rest is only checked, so that every damaged record is known.
            const bool writing = damaged.empty();
            if (writing && unsynced >= WRITEBACK_STEP) {
                writer.StartWriteback();
                unsynced = 0;
            }
            const Source& source = sources[i];
            const formats::VFile& record = *source.record;
            if (!source.loose) {
                // Kept records that lie back to back in the old data file are
                // read as one range (up to a writeback step), each checked
                // against its CRC-32 on the way.
                const int64_t from = record.offset;
                int64_t length = 0;
                std::vector<const formats::VFile*> run;
                for (; i < sources.size() && !sources[i].loose &&
                       sources[i].record->offset == from + length && length < WRITEBACK_STEP;
                     ++i) {
                    if (beforeCopy) beforeCopy(*sources[i].record);
                    length += sources[i].record->len;
                    run.push_back(sources[i].record);
                }
                if (writing) {
                    CopyCheckedRun(oldData->FileDescriptor(), from, length, run, writer, damaged);
                } else {
                    CheckRun(oldData->FileDescriptor(), from, run, nullptr, damaged);
                }
                unsynced += length;
                continue;
            }
            ++i;
            if (!writing) continue;
            if (beforeCopy) beforeCopy(record);
            if (auto bytes = readAhead.Take(i - 1)) {
                if (static_cast<int64_t>(bytes->size()) != record.len)
                    throw base::InvalidDataError(
                        base::Format("The file '{0}' holds {1} bytes, but its record says {2}.",
                                     LoosePath(dir, source, stagedPathOf), bytes->size(), record.len));
                writer.WriteBytes(bytes->data(), bytes->size());
                unsynced += record.len;
                continue;
            }
            const std::string loosePath = LoosePath(dir, source, stagedPathOf);
            auto loose = base::BinaryReader::OpenFile(loosePath);
            // Contents of another length would shift every later offset.
            if (loose.Length() != record.len)
                throw base::InvalidDataError(
                    base::Format("The file '{0}' holds {1} bytes, but its record says {2}.", loosePath,
                                 loose.Length(), record.len));
            WriteStream(record.len, loose, writer);
            unsynced += record.len;
        }
        if (!damaged.empty()) {
            writer.Close();
            std::error_code ignored;
            std::filesystem::remove(temporary, ignored);
            return damaged;
        }
        writer.Sync();
        writer.Close();
        // The replaced file is held open across the rename, so that freeing it
        // happens when this descriptor closes, off this thread, instead of
        // inside the rename.
        const int replaced = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
        if (std::rename(temporary.c_str(), path.c_str()) != 0) {
            const int error = errno;
            if (replaced >= 0) ::close(replaced);
            throw std::system_error(error, std::generic_category(),
                                    base::Format("Could not replace '{0}'", path));
        }
        base::CloseInBackground(replaced);
    } catch (...) {
        std::error_code ignored;
        std::filesystem::remove(temporary, ignored);
        throw;
    }
    base::SyncFolder(path);
    return damaged;
}

std::vector<VDisk::Damage> VDisk::Update(const std::string& dataPath,
                                         const std::vector<formats::VFile>& newFiles,
                                         const std::vector<formats::VFile>& saveFiles,
                                         const std::vector<std::string>& stagedPaths) {
    return Update(dataPath, formats::VFile::Pointers(newFiles), formats::VFile::Pointers(saveFiles),
                  [&](size_t i) { return i < stagedPaths.size() ? stagedPaths[i] : std::string(); });
}

std::vector<VDisk::Damage> VDisk::Update(const std::string& dataPath,
                                         std::span<const formats::VFile* const> newFiles,
                                         std::span<const formats::VFile* const> saveFiles,
                                         const StagedPathOf& stagedPathOf) {
    std::string dir = base::FolderPart(dataPath);
    for (const formats::VFile* file : newFiles) formats::detail::CheckRecordName(file->name, dataPath);
    for (const formats::VFile* file : saveFiles) formats::detail::CheckRecordName(file->name, dataPath);

    std::vector<Source> sources;
    sources.reserve(newFiles.size() + saveFiles.size());
    const std::string dataName = base::FinalComponent(dataPath);
    const std::filesystem::path normalData = std::filesystem::path(dataPath).lexically_normal();
    for (size_t i = 0; i < newFiles.size(); ++i) {
        const formats::VFile* file = newFiles[i];
        std::string staged = stagedPathOf ? stagedPathOf(i) : std::string();
        // The loose files are deleted once packed: one that is the data file
        // itself would take the freshly built data file with it. (A checked
        // name has no "." or ".." segment: only one that ends like the data
        // file's name can be it.)
        if (!staged.empty() || base::FinalComponent(file->name) == dataName) {
            const std::string loose =
                !staged.empty() ? staged : formats::detail::JoinRecordPath(dir, file->name);
            if (std::filesystem::path(loose).lexically_normal() == normalData)
                throw base::InvalidDataError(base::Format(
                    "The downloaded file '{0}' is the data file itself and cannot be packed into it.",
                    loose));
        }
        sources.push_back({file, true, !staged.empty(), static_cast<uint32_t>(i)});
    }
    // The records carried so far, by name (only kept records look them up).
    std::vector<const formats::VFile*> carriedRecords;
    formats::RecordIndex carried;
    if (!saveFiles.empty()) {
        carriedRecords.reserve(newFiles.size() + saveFiles.size());
        carriedRecords.assign(newFiles.begin(), newFiles.end());
        carried.Rebuild(carriedRecords);
    }

    std::optional<base::BinaryReader> oldData;
    // Loose files of kept records: packed (their content is the record's)
    // or removed after the rebuild (stale: the asset loader would take them
    // over the record's bytes).
    std::vector<std::string> packedLoose;
    std::vector<std::string> staleLoose;
    for (const formats::VFile* kept : saveFiles) {
        const formats::VFile& file = *kept;
        // A fresh download of that name replaces the kept copy.
        if (carried.Find(carriedRecords, file.name)) continue;
        carriedRecords.push_back(&file);
        carried.Add(carriedRecords, carriedRecords.size() - 1);
        std::string loose = formats::detail::JoinRecordPath(dir, file.name);
        if (auto length = base::FileLength(loose)) {
            if (*length == file.len &&
                formats::Utility::VerifyCrc32Hash(formats::Utility::GetFileCRC32Hash(loose), file.hash)) {
                packedLoose.push_back(std::move(loose));
                sources.push_back({&file, true});
                continue;
            }
            staleLoose.push_back(std::move(loose));
        }
        if (!oldData) oldData.emplace(base::BinaryReader::OpenFile(dataPath));
        if (file.len < 0 || file.offset < 0 || file.offset > oldData->Length() - file.len)
            throw base::InvalidDataError(
                base::Format("The record '{0}' lies outside the data file '{1}'.", file.name, dataPath));
        sources.push_back({&file, false});
    }
    std::vector<Damage> damaged =
        WriteDataFile(dataPath, sources, oldData ? &*oldData : nullptr, stagedPathOf);
    if (!damaged.empty()) {
        // Written again without them: the old file stays in place until then.
        std::unordered_set<std::string_view> bad;
        for (const auto& damage : damaged) {
            bad.insert(damage.record.name);
            base::Debug::LogWarning(base::Concat("The record '", damage.record.name, "' of ", dataPath,
                                                 " is damaged (", damage.why, "); it is fetched again"));
        }
        std::erase_if(sources, [&](const Source& source) {
            return !source.loose && bad.contains(source.record->name);
        });
        auto again = WriteDataFile(dataPath, sources, oldData ? &*oldData : nullptr, stagedPathOf);
        if (!again.empty())
            throw base::InvalidDataError(
                base::Format("The data file '{0}' changed while it was rebuilt.", dataPath));
    }
    // The old data file is gone from the folder: this may be its last descriptor.
    if (oldData) base::CloseInBackground(oldData->ReleaseFileDescriptor());

    // Removal k: new file k >> 2's loose file (kind 0) or staged file (1), a
    // packed (2) or stale (3) loose file of a kept record.
    std::vector<uint32_t> removalOf;
    std::vector<LooseRemoval> removals;
    removalOf.reserve(newFiles.size() + packedLoose.size() + staleLoose.size());
    removals.reserve(removalOf.capacity());
    for (size_t i = 0; i < newFiles.size(); ++i) {
        const uint32_t at = static_cast<uint32_t>(i) << 2;
        // A staged file's own loose file, if one lies there, is an older content.
        if (sources[i].staged) {
            removalOf.push_back(at | 1);
            removals.push_back({newFiles[i]->len});
            removalOf.push_back(at);
            removals.push_back({0});
        } else {
            removalOf.push_back(at);
            removals.push_back({newFiles[i]->len});
        }
    }
    for (size_t i = 0; i < packedLoose.size(); ++i) {
        removalOf.push_back(static_cast<uint32_t>(i) << 2 | 2);
        removals.push_back({0});
    }
    for (size_t i = 0; i < staleLoose.size(); ++i) {
        removalOf.push_back(static_cast<uint32_t>(i) << 2 | 3);
        removals.push_back({0});
    }
    const auto pathOf = [&](size_t k) -> std::string {
        const uint32_t of = removalOf[k] >> 2;
        switch (removalOf[k] & 3) {
            case 0:
                return formats::detail::JoinRecordPath(dir, newFiles[of]->name);
            case 1:
                return stagedPathOf(of);
            case 2:
                return packedLoose[of];
            default:
                return staleLoose[of];
        }
    };
    RemoveLooseFiles(removals, pathOf);
    std::vector<int> held;
    for (size_t k = 0; k < removals.size(); ++k) {
        if (!removals[k].removed) continue;
        base::Debug::Log(base::Concat("Delete:", pathOf(k)));
        held.push_back(removals[k].held);
    }
    base::CloseInBackground(std::move(held));
    return damaged;
}

void VDisk::Save() {
    for (const auto& file : files) formats::detail::CheckRecordName(file.name, name);
    std::vector<Source> sources;
    sources.reserve(files.size());
    for (const auto& file : files) sources.push_back({&file, true});
    WriteDataFile(name, sources, nullptr);
}

}  // namespace rovane::launcher
