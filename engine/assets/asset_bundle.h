// A resource bundle: named, typed assets stored byte for byte behind a small
// index, so that a bundle can be opened in place at a byte offset inside a
// larger file (the data file "res") without copying.
//
// Layout (integers little-endian), all offsets relative to the bundle's start:
//   0   4  magic "RVBN"
//   4   4  format version (FORMAT_VERSION)
//   8   4  asset count N
//   12  4  index size in bytes
//   16  8  total bundle length in bytes (header, index and contents)
//   24  .. N index records: name (uint16 length + UTF-8), type (uint16 length
//          + UTF-8), content offset (uint64), content length (uint64)
//   ..  .. contents, byte for byte
//
// Opening reads the header and the index only; asset bytes are read on demand
// with pread. Every offset and length is checked against the file and the
// region the bundle was opened at: a damaged bundle is refused with an error
// log line, never a crash or a huge allocation. The bundle owns its open file;
// loaded assets are shared with their users. Main thread only (the index read
// of an asynchronous load happens on the main thread in a later frame).
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/assets/asset.h"
#include "engine/core/async_operation.h"

namespace rovane::engine {

class AssetBundle {
  public:
    static constexpr uint32_t FORMAT_VERSION = 1;
    static constexpr std::string_view MAGIC = "RVBN";
    static constexpr std::string_view EXTENSION = ".bundle";
    static constexpr uint64_t HEADER_SIZE = 24;
    // An index larger than this is taken for damage, not allocated.
    static constexpr uint64_t MAX_INDEX_SIZE = 64ull << 20;

    struct Entry {
        std::string name;     // the asset's path, e.g. "Assets/Scenes/Game.scene"
        std::string type;     // a type name of engine/assets/asset.h
        uint64_t offset = 0;  // from the bundle's start
        uint64_t length = 0;
    };

    // Opens the bundle stored at byte `offset` of the file at `path`; null
    // (with an error log line saying why) when the file cannot be opened or
    // the bundle is damaged. `regionLength`, when not 0, is the number of
    // bytes the bundle may occupy from `offset` (its record in a data file);
    // 0 means up to the end of the file.
    static std::shared_ptr<AssetBundle> LoadFromFile(const std::string& path, uint64_t offset = 0,
                                                     uint64_t regionLength = 0);
    // The same, as a pending operation (see BundleLoadOperation).
    static std::shared_ptr<class BundleLoadOperation> LoadFromFileAsync(const std::string& path,
                                                                        uint64_t offset = 0,
                                                                        uint64_t regionLength = 0);
    // Reads a bundle index from memory (tests, inspection); absent when damaged.
    // `error` receives the reason.
    static std::optional<std::vector<Entry>> ParseIndex(std::string_view bytes, std::string* error = nullptr);

    ~AssetBundle();
    AssetBundle(const AssetBundle&) = delete;
    AssetBundle& operator=(const AssetBundle&) = delete;

    // The asset named `name` of a type that satisfies `type`: the full stored
    // name, else the first whose final path component matches, else the
    // first whose final component without extension matches (ASCII case is
    // ignored). Null (with a log line) when none, when the bundle has been
    // unloaded, or when the bytes cannot be read. A loaded asset is shared:
    // loading it again returns the same object while it lives.
    std::shared_ptr<Asset> LoadAsset(std::string_view name, std::string_view type = AssetTypes::OBJECT);
    // The stored bytes of an asset (by the same name rules); absent when none.
    std::optional<std::string> ReadAssetBytes(std::string_view name);
    bool Contains(std::string_view name) const;
    std::vector<std::string> AllAssetNames() const;
    const std::vector<Entry>& Entries() const { return _entries; }

    // Closes the file; with `unloadAllLoadedObjects` the assets loaded from
    // this bundle are released as well (their IsUnloaded() becomes true).
    void Unload(bool unloadAllLoadedObjects);
    bool IsUnloaded() const { return _fd < 0; }

    const std::string& path() const { return _path; }
    uint64_t offset() const { return _offset; }
    uint64_t length() const { return _length; }

  private:
    AssetBundle(std::string path, uint64_t offset, uint64_t length, int fd, std::vector<Entry> entries);
    const Entry* Find(std::string_view name) const;

    std::string _path;
    uint64_t _offset;
    uint64_t _length;
    int _fd;
    std::vector<Entry> _entries;
    std::vector<std::pair<std::string, std::weak_ptr<Asset>>> _loaded;
};

// A pending bundle load that a stepped routine can wait on. With a running
// engine the index is read on the main thread at the start of a later frame;
// with no engine the load finishes at once. `assetBundle()` is null when the
// load failed, and `error` then says why.
class BundleLoadOperation : public AsyncOperation {
  public:
    BundleLoadOperation(std::string path, uint64_t offset, uint64_t regionLength = 0)
        : _path(std::move(path)), _offset(offset), _regionLength(regionLength) {}

    bool IsDone() const override { return _done; }
    float Progress() const override { return _done ? 1.0f : 0.0f; }
    const std::shared_ptr<AssetBundle>& assetBundle() const { return _bundle; }
    const std::string& error() const { return _error; }
    const std::string& path() const { return _path; }

    // Reads the bundle now if not done yet and raises the completion. The
    // engine's frame calls it; tests may call it directly.
    void Complete();

  private:
    std::string _path;
    uint64_t _offset;
    uint64_t _regionLength;
    bool _done = false;
    std::shared_ptr<AssetBundle> _bundle;
    std::string _error;
};

// Packs named, typed byte blobs into one bundle in the layout above. An asset
// may be added as a file instead of bytes: its contents are then copied from
// the file while the bundle is written, so a bundle of any size is written in
// bounded memory.
class BundleWriter {
  public:
    // Throws std::invalid_argument for an empty or repeated name, or a name
    // or type longer than 65535 bytes.
    void Add(std::string name, std::string type, std::string bytes);
    // The same for the contents of the file at `path`, which must keep its
    // present length until the bundle is written; throws std::runtime_error
    // when it cannot be read.
    void AddFile(std::string name, std::string type, const std::string& path);
    size_t Count() const { return _items.size(); }
    // The whole bundle in memory (files added with AddFile are read).
    std::string ToBytes() const;
    // Writes the bundle atomically (beside, then renamed), streaming the
    // files; throws std::system_error on failure, std::runtime_error when an
    // added file changed its length. Returns the bundle's length.
    uint64_t WriteToFile(const std::string& path) const;

  private:
    struct Item {
        std::string name;
        std::string type;
        std::string bytes;
        std::string sourcePath;  // empty when the contents are `bytes`
        uint64_t length = 0;
    };
    void CheckNew(const std::string& name, const std::string& type) const;
    // The header and the index.
    std::string Head() const;
    std::vector<Item> _items;
};

}  // namespace rovane::engine
