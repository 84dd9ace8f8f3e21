// Engine-internal: one dispatch list of behaviours in creation order, with
// each entry's "live" flag (started and enabled on an active object) and its
// frame batch and cookie (frame_batch.h) kept beside the pointer, so a pass
// reads the list alone and touches only the behaviours it calls itself. Removal leaves a hole (safe during a
// pass); holes go in Compact(), which runs only between passes and only once they are a quarter of the list,
// so removing every behaviour costs linear time. Every behaviour records its index in each list
// (Behaviour::_slots[slotIndex]). Appending is safe during a pass (the pass does not reach the new entry);
// inserting before the end is not (the engine defers it). Main thread only.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace rovane::engine {

class Behaviour;
class FrameBatch;

class BehaviourList {
  public:
    struct Entry {
        Behaviour* behaviour;  // null for a hole
        uint64_t order : 62;   // the behaviour's creation number
        uint64_t live : 1;
        uint64_t batched : 1;  // its frame batch is in Batches() at the same index
    };
    // Kept apart, so that plain passes read 16 bytes per entry.
    struct BatchSlot {
        FrameBatch* batch;
        int32_t cookie;
    };

    explicit BehaviourList(size_t slotIndex) : _slotIndex(slotIndex) {}

    // Whether Insert() would append (the behaviour is newer than every entry).
    bool Appends(const Behaviour& behaviour) const;
    // Inserts at the behaviour's place in creation order.
    void Insert(Behaviour& behaviour, bool live);
    void Remove(Behaviour& behaviour);
    void SetLive(Behaviour& behaviour, bool live);
    // Copies the behaviour's frame batch and cookie into its entry.
    void SetBatch(Behaviour& behaviour);
    bool Contains(const Behaviour& behaviour) const;
    // Removes the holes once they are a quarter of the entries (or `always`).
    void Compact(bool always = false);

    size_t size() const { return _entries.size(); }
    const Entry* data() const { return _entries.data(); }
    const BatchSlot* Batches() const { return _batches.data(); }
    size_t holes() const { return _holes; }

  private:
    void Renumber(size_t from);

    size_t _slotIndex;
    std::vector<Entry> _entries;
    std::vector<BatchSlot> _batches;  // parallel to _entries
    size_t _holes = 0;
};

}  // namespace rovane::engine
