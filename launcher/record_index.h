// RecordIndex: the positions of records in a list by their names, without a
// copy of the records or of their names (the keys view the names in the
// list). A later record with a name wins over an earlier one, as a map entry
// that each record replaces in turn. The list is the owner's: the index is
// valid while the list's records stay where they are (no reallocation, no
// renamed record); after such a change the owner calls Rebuild(). One thread.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "launcher/vfile.h"

namespace Rovane::Core {

class RecordIndex {
  public:
    void Rebuild(const std::vector<VFile>& records);
    // Indexes records[position], which was appended without moving the others.
    void Add(const std::vector<VFile>& records, size_t position);
    // The record named `name`, or null.
    const VFile* Find(const std::vector<VFile>& records, std::string_view name) const {
        auto found = _positions.find(name);
        return found == _positions.end() ? nullptr : &records[found->second];
    }
    // Distinct names.
    size_t size() const { return _positions.size(); }
    bool empty() const { return _positions.empty(); }
    void clear() { _positions.clear(); }

  private:
    std::unordered_map<std::string_view, size_t> _positions;
};

}  // namespace Rovane::Core
