/*
 * Finds records by name through a hash table that stores positions and reads the names from the
 * caller's list. The overloads for the two kinds of list forward to shared templates, where
 * Reserve must make room before Insert probes for a slot. Growth and lookups read names back
 * through stored positions, so the list passed in must still hold the same records there.
 */
#include "formats/record_index.h"

#include <algorithm>
#include <bit>
#include <functional>
#include <limits>
#include <stdexcept>
#include <utility>

namespace rovane::formats {

namespace {

size_t HashOf(std::string_view name) {
    return std::hash<std::string_view>{}(name);
}

// The probe starts from the low bits of the hash, so with a 64-bit size_t the upper half can tell
// apart names that meet in one slot.
uint32_t TagOf(size_t hash) {
    return static_cast<uint32_t>(static_cast<uint64_t>(hash) >> 32);
}

const VFile& RecordAt(const std::vector<VFile>& records, size_t position) {
    return records[position];
}
const VFile& RecordAt(std::span<const VFile* const> records, size_t position) {
    return *records[position];
}

}  // namespace

void RecordIndex::Rebuild(const std::vector<VFile>& records) {
    RebuildFrom(records);
}
void RecordIndex::Add(const std::vector<VFile>& records, size_t position) {
    AddFrom(records, position);
}
const VFile* RecordIndex::Find(const std::vector<VFile>& records, std::string_view name) const {
    return FindIn(records, name);
}
void RecordIndex::Rebuild(std::span<const VFile* const> records) {
    RebuildFrom(records);
}
void RecordIndex::Add(std::span<const VFile* const> records, size_t position) {
    AddFrom(records, position);
}
const VFile* RecordIndex::Find(std::span<const VFile* const> records, std::string_view name) const {
    return FindIn(records, name);
}

template <typename List>
void RecordIndex::RebuildFrom(const List& records) {
    // Clearing first keeps Reserve from rereading old positions, which may no longer exist in the
    // list.
    clear();
    Reserve(records, records.size());
    for (size_t i = 0; i < records.size(); ++i) Insert(records, i);
}

template <typename List>
void RecordIndex::AddFrom(const List& records, size_t position) {
    Reserve(records, _count + 1);
    Insert(records, position);
}

template <typename List>
const VFile* RecordIndex::FindIn(const List& records, std::string_view name) const {
    // An empty table has no slot to probe, and the mask in SlotOf would wrap around.
    if (_slots.empty()) return nullptr;
    const Slot& slot = _slots[SlotOf(records, name, HashOf(name))];
    return slot.position == 0 ? nullptr : &RecordAt(records, slot.position - 1);
}

void RecordIndex::clear() {
    _slots.clear();
    _count = 0;
}

// Needs a non-empty table. Probing is linear and wraps: with 8 slots, a hash ending in binary 111
// tries slot 7, then slot 0.
template <typename List>
size_t RecordIndex::SlotOf(const List& records, std::string_view name, size_t hash) const {
    const size_t mask = _slots.size() - 1;
    const uint32_t tag = TagOf(hash);
    // Never full, so the probe ends at a free slot.
    for (size_t at = hash & mask;; at = (at + 1) & mask) {
        const Slot& slot = _slots[at];
        if (slot.position == 0 || (slot.tag == tag && RecordAt(records, slot.position - 1).name == name))
            return at;
    }
}

template <typename List>
void RecordIndex::Insert(const List& records, size_t position) {
    // A slot stores position + 1 in 32 bits and 0 means free, so 4294967294 is the last position
    // that fits.
    if (position >= std::numeric_limits<uint32_t>::max())
        throw std::length_error("Too many records for the record index");
    const std::string_view name = RecordAt(records, position).name;
    const size_t hash = HashOf(name);
    Slot& slot = _slots[SlotOf(records, name, hash)];
    // A repeated name reuses its slot: the count stays and the later position replaces the earlier
    // one.
    if (slot.position == 0) ++_count;
    slot.position = static_cast<uint32_t>(position + 1);
    slot.tag = TagOf(hash);
}

template <typename List>
void RecordIndex::Reserve(const List& records, size_t count) {
    // Up to four fifths full: grown, a table is two fifths full again.
    if (count * 5 <= _slots.size() * 4) return;
    // With 8 slots 6 names fit (30 <= 32) but 7 do not (35 > 32); then 7 * 5 / 4 + 1 = 9 rounds up
    // to 16 slots.
    const size_t wanted = std::bit_ceil(std::max<size_t>(count * 5 / 4 + 1, 8));
    std::vector<Slot> old = std::exchange(_slots, std::vector<Slot>(wanted));
    for (const Slot& slot : old) {
        if (slot.position == 0) continue;
        const std::string_view name = RecordAt(records, slot.position - 1).name;
        // The wider mask can change where a name belongs, so each used slot is probed for again;
        // its position and tag stay valid.
        _slots[SlotOf(records, name, HashOf(name))] = slot;
    }
}

}  // namespace rovane::formats
