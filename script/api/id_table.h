// Native objects that scripts name by a number: script-started routines,
// running asset requests, extension stores. Ids start at 1, are never reused
// and 0 stands for none. Owned by the table until taken out. Locked: any
// thread may look up or remove (a finalizer thread drops what a collected
// wrapper named); what the objects allow is their own business.
#pragma once

#include <cstdint>
#include <functional>
#include <mutex>
#include <optional>
#include <unordered_map>

namespace rovane::script {

template <typename T>
class IdTable {
  public:
    int64_t Add(T value) {
        std::lock_guard lock(_mutex);
        int64_t id = ++_lastId;
        _entries.emplace(id, std::move(value));
        return id;
    }
    // A copy of the entry (T is a handle type: shared_ptr, a small record).
    std::optional<T> Find(int64_t id) const {
        std::lock_guard lock(_mutex);
        auto found = _entries.find(id);
        if (found == _entries.end()) return std::nullopt;
        return found->second;
    }
    // Takes the entry out; none when there was none.
    std::optional<T> Remove(int64_t id) {
        std::lock_guard lock(_mutex);
        auto found = _entries.find(id);
        if (found == _entries.end()) return std::nullopt;
        T value = std::move(found->second);
        _entries.erase(found);
        return value;
    }
    // Drops the entries `drop` accepts.
    void RemoveIf(const std::function<bool(const T&)>& drop) {
        std::lock_guard lock(_mutex);
        std::erase_if(_entries, [&](const auto& entry) { return drop(entry.second); });
    }
    // Calls `visit` for each entry until it returns true; the id of that entry, or 0.
    int64_t FindIf(const std::function<bool(const T&)>& visit) const {
        std::lock_guard lock(_mutex);
        for (const auto& [id, value] : _entries) {
            if (visit(value)) return id;
        }
        return 0;
    }
    size_t Size() const {
        std::lock_guard lock(_mutex);
        return _entries.size();
    }

  private:
    mutable std::mutex _mutex;
    int64_t _lastId = 0;
    std::unordered_map<int64_t, T> _entries;
};

}  // namespace rovane::script
