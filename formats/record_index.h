// RecordIndex: the positions of records in a list by their names, without a
// copy of the records or of their names: one open-addressed table of
// positions (8 bytes a slot, at most four fifths full), the names compared in the
// list itself. A later record with a name wins over an earlier one, as a map
// entry that each record replaces in turn. The list is the owner's: the index
// holds positions, so it stays valid while the list grows or moves, but not
// when records are removed, reordered or renamed; after such a change the
// owner calls Rebuild(). One thread.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string_view>
#include <vector>

#include "formats/vfile.h"

namespace rovane::formats {

class RecordIndex {
  public:
    void Rebuild(const std::vector<VFile>& records);
    // Indexes records[position], which was appended to the list.
    void Add(const std::vector<VFile>& records, size_t position);
    // The record named `name`, or null.
    const VFile* Find(const std::vector<VFile>& records, std::string_view name) const;
    // The same over a list of records that other lists hold.
    void Rebuild(std::span<const VFile* const> records);
    void Add(std::span<const VFile* const> records, size_t position);
    const VFile* Find(std::span<const VFile* const> records, std::string_view name) const;
    // Distinct names.
    size_t size() const { return _count; }
    bool empty() const { return _count == 0; }
    void clear();

  private:
    // A used slot holds its record's position + 1 and the upper half of the
    // name's hash (compared before the name); a free slot holds position 0.
    struct Slot {
        uint32_t position = 0;
        uint32_t tag = 0;
    };

    // For either kind of list (defined where they are used).
    template <typename List>
    void RebuildFrom(const List& records);
    template <typename List>
    void AddFrom(const List& records, size_t position);
    template <typename List>
    const VFile* FindIn(const List& records, std::string_view name) const;
    // The slot holding `name`, or the free slot where it belongs.
    template <typename List>
    size_t SlotOf(const List& records, std::string_view name, size_t hash) const;
    template <typename List>
    void Insert(const List& records, size_t position);
    // Room for `count` names; the indexed ones move along.
    template <typename List>
    void Reserve(const List& records, size_t count);

    std::vector<Slot> _slots;  // a power of two of them, or none
    size_t _count = 0;
};

}  // namespace rovane::formats
