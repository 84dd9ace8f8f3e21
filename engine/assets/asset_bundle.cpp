/*
 * Reads and writes bundles: a fixed header, an index of records and the contents of the assets,
 * possibly inside a larger file. Opening checks the header and index once and keeps the
 * descriptor; contents are read when asked for, built into objects by Asset::FromBytes and
 * remembered weakly, so a living asset is handed out again. For writing, items are collected
 * first, then Head() derives the offsets from their lengths, and ToBytes or WriteToFile appends
 * the contents in the same order. Reader and writer must keep the same field order, little-endian
 * integers and limits.
 */
#include "engine/assets/asset_bundle.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <limits>
#include <set>
#include <stdexcept>
#include <system_error>

#include "base/binary_reader.h"
#include "base/binary_writer.h"
#include "base/files.h"
#include "base/format.h"
#include "base/log.h"
#include "base/utf8.h"
#include "engine/core/engine.h"

namespace rovane::engine {
namespace {

// Adds up to 21 bytes; ParseHeader divides by it to bound the asset count.
constexpr uint64_t MIN_RECORD_SIZE = 2 + 1 + 2 + 8 + 8;  // a name of one byte, an empty type

// Builds the value from the highest byte down, so the result does not depend on the host's byte
// order: 01 02 00 00 gives 513. The cast to uint8_t stops bytes from 0x80 up from being
// sign-extended. Callers make sure that four bytes are there.
uint32_t ReadU32(std::string_view bytes, size_t at) {
    uint32_t value = 0;
    for (int i = 3; i >= 0; --i) value = (value << 8) | static_cast<uint8_t>(bytes[at + i]);
    return value;
}

uint64_t ReadU64(std::string_view bytes, size_t at) {
    uint64_t value = 0;
    for (int i = 7; i >= 0; --i) value = (value << 8) | static_cast<uint8_t>(bytes[at + i]);
    return value;
}

void PutU16(std::string& out, uint16_t value) {
    out.push_back(static_cast<char>(value & 0xFF));
    out.push_back(static_cast<char>(value >> 8));
}

// The inverse of ReadU32, lowest byte first: 513 becomes 01 02 00 00.
void PutU32(std::string& out, uint32_t value) {
    for (int i = 0; i < 4; ++i) out.push_back(static_cast<char>((value >> (8 * i)) & 0xFF));
}

void PutU64(std::string& out, uint64_t value) {
    for (int i = 0; i < 8; ++i) out.push_back(static_cast<char>((value >> (8 * i)) & 0xFF));
}

// The header's numbers after the magic and version, in stored order. `totalLength` covers the
// header, the index and the contents.
struct Header {
    uint32_t count = 0;
    uint32_t indexSize = 0;
    uint64_t totalLength = 0;
};

// Checks the fixed header against the number of bytes the bundle may occupy.
std::optional<Header> ParseHeader(std::string_view bytes, uint64_t regionSize, std::string& error) {
    // Comes first because the reads below index the view without a check of their own.
    if (bytes.size() < AssetBundle::HEADER_SIZE) {
        error = "the header is truncated";
        return std::nullopt;
    }
    if (bytes.substr(0, 4) != AssetBundle::MAGIC) {
        error = "it is not a bundle";
        return std::nullopt;
    }
    uint32_t version = ReadU32(bytes, 4);
    if (version != AssetBundle::FORMAT_VERSION) {
        error = base::Format("its format version {0} is not supported", version);
        return std::nullopt;
    }
    Header header{ReadU32(bytes, 8), ReadU32(bytes, 12), ReadU64(bytes, 16)};
    // The total must at least cover header and index. Together with the region check below, this
    // proves that the index lies within existing bytes before a caller allocates or slices by its
    // size.
    if (header.indexSize > AssetBundle::MAX_INDEX_SIZE ||
        header.totalLength < AssetBundle::HEADER_SIZE + header.indexSize) {
        error = "the index size is damaged";
        return std::nullopt;
    }
    if (header.totalLength > regionSize) {
        error = base::Format("it is truncated ({0} bytes of {1})", regionSize, header.totalLength);
        return std::nullopt;
    }
    // Bounds the count before ParseRecords reserves memory for it: an index of 100 bytes has room
    // for at most 100 / 21 = 4 records.
    if (header.count > header.indexSize / MIN_RECORD_SIZE) {
        error = "the asset count is damaged";
        return std::nullopt;
    }
    return header;
}

// Reads the index records that follow the header in `index`.
std::optional<std::vector<AssetBundle::Entry>> ParseRecords(const Header& header, std::string_view index,
                                                            std::string& error) {
    std::vector<AssetBundle::Entry> entries;
    entries.reserve(header.count);
    std::set<std::string, std::less<>> names;
    size_t at = 0;
    // `at` never passes the end, so the subtractions cannot wrap, whatever length is stored. A
    // length of 0 gives empty text, which is accepted for a type but refused for a name further
    // down.
    auto readText = [&](std::string& out) {
        if (index.size() - at < 2) return false;
        size_t length =
            static_cast<uint8_t>(index[at]) | (static_cast<size_t>(static_cast<uint8_t>(index[at + 1])) << 8);
        at += 2;
        if (index.size() - at < length) return false;
        out.assign(index.substr(at, length));
        at += length;
        return true;
    };
    const uint64_t contentStart = AssetBundle::HEADER_SIZE + header.indexSize;
    for (uint32_t i = 0; i < header.count; ++i) {
        AssetBundle::Entry entry;
        if (!readText(entry.name) || !readText(entry.type) || index.size() - at < 16) {
            error = base::Format("index record {0} is truncated", i);
            return std::nullopt;
        }
        // Offsets count from the start of the bundle, not of the file; ReadAssetBytes adds the
        // bundle's own offset.
        entry.offset = ReadU64(index, at);
        entry.length = ReadU64(index, at + 8);
        at += 16;
        // Checked before the messages below quote the name; this one gives only the record's
        // number.
        if (entry.name.empty() || !base::IsValidUtf8(entry.name) || !base::IsValidUtf8(entry.type)) {
            error = base::Format("index record {0} has an invalid name or type", i);
            return std::nullopt;
        }
        // The offset is compared with the total first, so the subtraction cannot wrap. With a
        // total of 100, an asset at offset 90 may have 10 bytes but not 11.
        if (entry.offset < contentStart || entry.offset > header.totalLength ||
            entry.length > header.totalLength - entry.offset) {
            error = base::Format("the asset {0} lies outside the bundle", entry.name);
            return std::nullopt;
        }
        if (!names.insert(entry.name).second) {
            error = base::Format("the asset {0} is listed twice", entry.name);
            return std::nullopt;
        }
        entries.push_back(std::move(entry));
    }
    // Left-over bytes mean that count and index size disagree, so the whole index is refused.
    if (at != index.size()) {
        error = "the index size does not match its records";
        return std::nullopt;
    }
    return entries;
}

// pread until `length` bytes are in or the file ends.
bool ReadFully(int fd, uint64_t offset, char* buffer, size_t length) {
    size_t done = 0;
    while (done < length) {
        // pread takes an explicit position and leaves the descriptor's own alone, so reads do not
        // depend on earlier ones. It may return fewer bytes than asked, hence the loop; an
        // interrupted call is repeated, and 0, the end of the file, is a failure.
        ssize_t got = ::pread(fd, buffer + done, length - done, static_cast<off_t>(offset + done));
        if (got < 0 && errno == EINTR) continue;
        if (got <= 0) return false;
        done += static_cast<size_t>(got);
    }
    return true;
}

// Accepts both kinds of slash: "Assets/Scenes/Game.scene" gives "Game.scene".
std::string_view FinalComponent(std::string_view path) {
    size_t slash = path.find_last_of("/\\");
    return slash == std::string_view::npos ? path : path.substr(slash + 1);
}

// Cuts at the last dot only, so "a.tar.gz" gives "a.tar"; a name whose only dot comes first, such
// as ".hidden", stays whole.
std::string_view WithoutExtension(std::string_view name) {
    size_t dot = name.rfind('.');
    return dot == std::string_view::npos || dot == 0 ? name : name.substr(0, dot);
}

constexpr uint64_t MAX_OFFSET = static_cast<uint64_t>(std::numeric_limits<off_t>::max());

}  // namespace

// Checks a complete bundle held in memory, with its size as the region, so a view of the header
// and index alone is refused as truncated. `error` may be null and is written only on failure.
std::optional<std::vector<AssetBundle::Entry>> AssetBundle::ParseIndex(std::string_view bytes,
                                                                       std::string* error) {
    std::string reason;
    auto header = ParseHeader(bytes, bytes.size(), reason);
    std::optional<std::vector<Entry>> entries;
    if (header) entries = ParseRecords(*header, bytes.substr(HEADER_SIZE, header->indexSize), reason);
    if (!entries && error) *error = reason;
    return entries;
}

// Opens the bundle that starts at `offset`; a `regionLength` of 0 means the rest of the file. Each
// failure logs one line and returns null.
std::shared_ptr<AssetBundle> AssetBundle::LoadFromFile(const std::string& path, uint64_t offset,
                                                       uint64_t regionLength) {
    auto fail = [&](std::string_view reason) {
        base::Debug::LogError(
            base::Format("Unable to open the bundle {0} at offset {1}: {2}.", path, offset, reason));
        return std::shared_ptr<AssetBundle>();
    };
    int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return fail(std::strerror(errno));
    struct FdGuard {
        int fd;
        ~FdGuard() {
            if (fd >= 0) ::close(fd);
        }
    } guard{fd};
    struct stat info {};
    if (::fstat(fd, &info) != 0) return fail(std::strerror(errno));
    // The region checks rely on the size from fstat, which describes the contents only for a
    // regular file.
    if (!S_ISREG(info.st_mode)) return fail("it is not a regular file");
    uint64_t size = static_cast<uint64_t>(info.st_size);
    if (offset > size || offset > MAX_OFFSET)
        return fail(base::Format("the offset lies past the end of the file ({0} bytes)", size));
    // In a file of 1000 bytes, offset 200 leaves a region of 800; a `regionLength` of 300 narrows
    // it, while 900 is refused.
    uint64_t regionSize = size - offset;
    if (regionLength != 0) {
        if (regionLength > regionSize) return fail("the bundle's region lies past the end of the file");
        regionSize = regionLength;
    }

    std::string reason;
    std::string header(HEADER_SIZE, '\0');
    // The region is tested before reading, since a short one could be followed by bytes that do
    // not belong to the bundle.
    if (regionSize < HEADER_SIZE || !ReadFully(fd, offset, header.data(), header.size()))
        return fail("the header is truncated");
    auto parsed = ParseHeader(header, regionSize, reason);
    if (!parsed) return fail(reason);
    // ParseHeader has already limited this size, so a damaged header cannot ask for a huge
    // allocation here.
    std::string index(parsed->indexSize, '\0');
    if (!ReadFully(fd, offset + HEADER_SIZE, index.data(), index.size()))
        return fail("the index is truncated");
    auto entries = ParseRecords(*parsed, index, reason);
    if (!entries) return fail(reason);
    // The bundle takes over the descriptor; with the guard still armed, it would be closed on
    // return.
    guard.fd = -1;
    return std::shared_ptr<AssetBundle>(
        new AssetBundle(path, offset, parsed->totalLength, fd, std::move(*entries)));
}

std::shared_ptr<BundleLoadOperation> AssetBundle::LoadFromFileAsync(const std::string& path, uint64_t offset,
                                                                    uint64_t regionLength) {
    // The posted function shares ownership, so the operation lives until it runs even if the
    // caller drops it. Without an engine it is already complete when returned.
    auto operation = std::make_shared<BundleLoadOperation>(path, offset, regionLength);
    // With a running engine the index is read at the start of the next
    // frame, so the load is pending for one frame as the engine's loads are.
    if (Engine* current = Engine::Current())
        current->mainThread().Post([operation] { operation->Complete(); });
    else
        operation->Complete();
    return operation;
}

AssetBundle::AssetBundle(std::string path, uint64_t offset, uint64_t length, int fd,
                         std::vector<Entry> entries)
    : _path(std::move(path)), _offset(offset), _length(length), _fd(fd), _entries(std::move(entries)) {}

// Closes the file unless Unload did so. Loaded assets are only referenced weakly and are not
// released here.
AssetBundle::~AssetBundle() {
    if (_fd >= 0) ::close(_fd);
}

// Tries three passes, ignoring case, so a full path beats a file name and a file name beats one
// without extension: "Game" finds "Assets/Scenes/Game.scene" in the last. A folder in `name`
// counts only in the first pass. Within a pass the first entry in index order wins.
const AssetBundle::Entry* AssetBundle::Find(std::string_view name) const {
    for (const auto& entry : _entries)
        if (base::EqualsIgnoreCase(entry.name, name)) return &entry;
    std::string_view wanted = FinalComponent(name);
    for (const auto& entry : _entries)
        if (base::EqualsIgnoreCase(FinalComponent(entry.name), wanted)) return &entry;
    for (const auto& entry : _entries)
        if (base::EqualsIgnoreCase(WithoutExtension(FinalComponent(entry.name)), wanted)) return &entry;
    return nullptr;
}

bool AssetBundle::Contains(std::string_view name) const {
    return !name.empty() && Find(name) != nullptr;
}

std::vector<std::string> AssetBundle::AllAssetNames() const {
    std::vector<std::string> names;
    names.reserve(_entries.size());
    for (const auto& entry : _entries) names.push_back(entry.name);
    return names;
}

// Unknown names and an unloaded bundle give nullopt without a log line; only a failed read is
// logged.
std::optional<std::string> AssetBundle::ReadAssetBytes(std::string_view name) {
    const Entry* entry = name.empty() ? nullptr : Find(name);
    if (!entry || _fd < 0) return std::nullopt;
    std::string bytes(entry->length, '\0');
    if (!ReadFully(_fd, _offset + entry->offset, bytes.data(), bytes.size())) {
        base::Debug::LogError(
            base::Format("The bundle {0} could not be read at the asset {1}.", _path, entry->name));
        return std::nullopt;
    }
    return bytes;
}

std::shared_ptr<Asset> AssetBundle::LoadAsset(std::string_view name, std::string_view type) {
    if (_fd < 0) {
        base::Debug::LogError(
            base::Format("The bundle {0} has been unloaded; {1} cannot be loaded.", _path, name));
        return nullptr;
    }
    const Entry* entry = name.empty() ? nullptr : Find(name);
    if (!entry) {
        base::Debug::LogWarning(base::Format("The bundle {0} holds no asset {1}.", _path, name));
        return nullptr;
    }
    // Tested before the cache below, so an asset that is already loaded is not returned for a type
    // it does not satisfy.
    if (!Asset::TypeMatches(entry->type, type)) {
        base::Debug::LogWarning(base::Format("The asset {0} in the bundle {1} is a {2}, not a {3}.",
                                             entry->name, _path, entry->type, type));
        return nullptr;
    }
    // Looks for a living object under the stored name, so requests for "Game" and "game.scene"
    // that find the same entry share one asset. Expired entries met on the way are erased.
    for (auto it = _loaded.begin(); it != _loaded.end();) {
        if (it->second.expired()) {
            it = _loaded.erase(it);
            continue;
        }
        if (it->first == entry->name) return it->second.lock();
        ++it;
    }
    auto bytes = ReadAssetBytes(entry->name);
    if (!bytes) return nullptr;
    auto asset = Asset::FromBytes(entry->name, entry->type, std::move(*bytes));
    // Failures are not remembered, so a damaged asset is read and logged again at the next
    // request.
    if (asset) _loaded.emplace_back(entry->name, asset);
    return asset;
}

// With true, assets that are still held elsewhere lose their contents; with false they stay
// usable. The list is cleared either way, so a later Unload(true) no longer reaches them.
void AssetBundle::Unload(bool unloadAllLoadedObjects) {
    if (unloadAllLoadedObjects) {
        for (auto& [name, weak] : _loaded)
            if (auto asset = weak.lock()) asset->Release();
    }
    _loaded.clear();
    if (_fd >= 0) ::close(_fd);
    // Marks the bundle as unloaded, which LoadAsset and ReadAssetBytes test, and makes a second
    // Unload or the destructor skip the close. The entries remain, so Contains and AllAssetNames
    // still answer.
    _fd = -1;
}

// Runs the load once; later calls return at once. Result, error and `_done` are set before
// RaiseCompleted, so whoever it notifies sees the final state.
void BundleLoadOperation::Complete() {
    if (_done) return;
    _bundle = AssetBundle::LoadFromFile(_path, _offset, _regionLength);
    if (!_bundle) _error = base::Format("{0} could not be opened as a bundle at offset {1}.", _path, _offset);
    _done = true;
    RaiseCompleted();
}

// Refuses what ParseRecords would reject on reading: empty names, text that is not UTF-8 and exact
// duplicates. The limit of 0xFFFF comes from the 16-bit length fields.
void BundleWriter::CheckNew(const std::string& name, const std::string& type) const {
    if (name.empty()) throw std::invalid_argument("A bundle asset needs a name.");
    if (name.size() > 0xFFFF || type.size() > 0xFFFF)
        throw std::invalid_argument(
            base::Format("The asset name or type of {0} is too long for a bundle.", name));
    if (!base::IsValidUtf8(name) || !base::IsValidUtf8(type))
        throw std::invalid_argument(
            base::Format("The asset name or type of {0} is not UTF-8.", base::SanitizeUtf8(name)));
    for (const auto& item : _items)
        if (item.name == name)
            throw std::invalid_argument(base::Format("The asset {0} is added twice.", name));
}

void BundleWriter::Add(std::string name, std::string type, std::string bytes) {
    CheckNew(name, type);
    // Taken before `bytes` is moved from, which would lose the size.
    const uint64_t length = bytes.size();
    _items.push_back({std::move(name), std::move(type), std::move(bytes), {}, length});
}

// Records only path and length; the contents are read when the bundle is written, so the file must
// stay unchanged until then.
void BundleWriter::AddFile(std::string name, std::string type, const std::string& path) {
    CheckNew(name, type);
    auto length = base::FileLength(path);
    if (!length || !base::FileExists(path))
        throw std::runtime_error(base::Format("{0} cannot be read.", path));
    _items.push_back({std::move(name), std::move(type), {}, path, static_cast<uint64_t>(*length)});
}

// Builds header and index. The index size has to be known first, because the first asset starts
// right behind it. A name of 5 bytes with a type of 9 takes 2 + 5 + 2 + 9 + 16 = 34 bytes.
std::string BundleWriter::Head() const {
    uint64_t indexSize = 0;
    for (const auto& item : _items) indexSize += 2 + item.name.size() + 2 + item.type.size() + 16;
    if (indexSize > AssetBundle::MAX_INDEX_SIZE)
        throw std::invalid_argument("The bundle index is too large.");
    uint64_t total = AssetBundle::HEADER_SIZE + indexSize;
    for (const auto& item : _items) total += item.length;

    std::string out;
    out.reserve(AssetBundle::HEADER_SIZE + indexSize);
    out.append(AssetBundle::MAGIC);
    PutU32(out, AssetBundle::FORMAT_VERSION);
    PutU32(out, static_cast<uint32_t>(_items.size()));
    PutU32(out, static_cast<uint32_t>(indexSize));
    PutU64(out, total);
    // Contents follow each other without padding: if the first asset has 10 bytes, the second
    // starts 10 further on.
    uint64_t offset = AssetBundle::HEADER_SIZE + indexSize;
    for (const auto& item : _items) {
        PutU16(out, static_cast<uint16_t>(item.name.size()));
        out.append(item.name);
        PutU16(out, static_cast<uint16_t>(item.type.size()));
        out.append(item.type);
        PutU64(out, offset);
        PutU64(out, item.length);
        offset += item.length;
    }
    return out;
}

std::string BundleWriter::ToBytes() const {
    std::string out = Head();
    for (const auto& item : _items) {
        if (item.sourcePath.empty()) {
            out.append(item.bytes);
            continue;
        }
        auto bytes = base::ReadFile(item.sourcePath);
        // The offsets in the head were derived from the recorded length, so a file of another size
        // would shift all assets after it.
        if (!bytes || bytes->size() != item.length)
            throw std::runtime_error(
                base::Format("{0} changed while its bundle was written.", item.sourcePath));
        out.append(*bytes);
    }
    return out;
}

// Writes to a neighbouring temporary file and renames it over `path` at the end, so a failure
// before that leaves an existing bundle as it was. Returns the number of bytes written.
uint64_t BundleWriter::WriteToFile(const std::string& path) const {
    const std::string temporary = path + ".writing";
    uint64_t length = 0;
    try {
        auto writer = base::BinaryWriter::CreateFile(temporary);
        const std::string head = Head();
        writer.WriteBytes(head.data(), head.size());
        for (const auto& item : _items) {
            if (item.sourcePath.empty()) {
                writer.WriteBytes(item.bytes.data(), item.bytes.size());
                continue;
            }
            auto source = base::BinaryReader::OpenFile(item.sourcePath);
            if (static_cast<uint64_t>(source.Length()) != item.length)
                throw std::runtime_error(
                    base::Format("{0} changed while its bundle was written.", item.sourcePath));
            writer.CopyFromFile(source.FileDescriptor(), 0, static_cast<int64_t>(item.length));
        }
        length = static_cast<uint64_t>(writer.Position());
        // Synced and closed before the rename, so that the final name does not come to stand for
        // data that has not reached the disk.
        writer.Sync();
        writer.Close();
        if (std::rename(temporary.c_str(), path.c_str()) != 0)
            throw std::system_error(errno, std::generic_category(), "rename " + temporary);
    } catch (...) {
        std::error_code ignored;
        // The error_code form does not throw on a failed removal, so the original exception is the
        // one passed on.
        std::filesystem::remove(temporary, ignored);
        throw;
    }
    base::SyncFolder(path);
    return length;
}

}  // namespace rovane::engine
