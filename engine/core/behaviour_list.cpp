/*
 * Keeps entries and batch slots in step by index, sorted by creation order, while each behaviour
 * stores its own index in _slots, negative when absent. That index lets removal and flag changes
 * reach an entry without a search. Whatever shifts entries must therefore end in Renumber, or
 * later calls would edit another behaviour's entry.
 */
#include "engine/core/behaviour_list.h"

#include <algorithm>

#include "engine/core/behaviour.h"

namespace rovane::engine {

bool BehaviourList::Appends(const Behaviour& behaviour) const {
    // A hole at the end still counts, by the order it kept.
    return _entries.empty() || _entries.back().order < behaviour._order;
}

void BehaviourList::Insert(Behaviour& behaviour, bool live) {
    if (Contains(behaviour)) return;
    const Entry entry{&behaviour, behaviour._order, live ? 1u : 0u,
                      behaviour._frameBatch != nullptr ? 1u : 0u};
    const BatchSlot batch{behaviour._frameBatch, behaviour._batchCookie};
    if (Appends(behaviour)) {
        behaviour._slots[_slotIndex] = static_cast<int32_t>(_entries.size());
        _entries.push_back(entry);
        _batches.push_back(batch);
        return;
    }
    // Holes keep their order numbers, so the list stays sorted for the search.
    auto place = std::lower_bound(_entries.begin(), _entries.end(), behaviour._order,
                                  [](const Entry& e, uint64_t order) { return e.order < order; });
    // Taken before the insert, which invalidates place; the same index then serves the batch slot.
    const auto index = static_cast<size_t>(place - _entries.begin());
    _entries.insert(place, entry);
    _batches.insert(_batches.begin() + static_cast<std::ptrdiff_t>(index), batch);
    // Also gives the new behaviour its slot, as it now stands at index.
    Renumber(index);
}

void BehaviourList::Remove(Behaviour& behaviour) {
    int32_t& slot = behaviour._slots[_slotIndex];
    if (slot < 0) return;
    Entry& entry = _entries[static_cast<size_t>(slot)];
    entry.behaviour = nullptr;
    // Passes test live, not the pointer, so a hole must read as not live.
    entry.live = 0;
    entry.batched = 0;
    _batches[static_cast<size_t>(slot)] = {};
    slot = -1;
    ++_holes;
}

void BehaviourList::SetLive(Behaviour& behaviour, bool live) {
    const int32_t slot = behaviour._slots[_slotIndex];
    if (slot >= 0) _entries[static_cast<size_t>(slot)].live = live ? 1u : 0u;
}

void BehaviourList::SetBatch(Behaviour& behaviour) {
    const int32_t slot = behaviour._slots[_slotIndex];
    if (slot < 0) return;
    _entries[static_cast<size_t>(slot)].batched = behaviour._frameBatch != nullptr ? 1u : 0u;
    _batches[static_cast<size_t>(slot)] = {behaviour._frameBatch, behaviour._batchCookie};
}

bool BehaviourList::Contains(const Behaviour& behaviour) const {
    return behaviour._slots[_slotIndex] >= 0;
}

void BehaviourList::Compact(bool always) {
    // With 10 entries, 2 holes give 8 < 10 and stay; 3 give 12 and go.
    if (_holes == 0 || (!always && _holes * 4 < _entries.size())) return;
    size_t kept = 0;
    for (size_t i = 0; i < _entries.size(); ++i) {
        if (_entries[i].behaviour == nullptr) continue;
        // kept never passes i, so no unread entry is overwritten.
        _entries[kept] = _entries[i];
        _batches[kept++] = _batches[i];
    }
    _entries.resize(kept);
    _batches.resize(kept);
    _holes = 0;
    Renumber(0);
}

void BehaviourList::Renumber(size_t from) {
    for (size_t i = from; i < _entries.size(); ++i) {
        if (_entries[i].behaviour != nullptr)
            _entries[i].behaviour->_slots[_slotIndex] = static_cast<int32_t>(i);
    }
}

}  // namespace rovane::engine
