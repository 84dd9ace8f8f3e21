// VFileMap: records by name over a list of records that the map shares, so
// that a list read once (the server's version file) serves both whoever walks
// it in order and the lookups by name, without a second copy of any record.
// A later record with a name wins, as when each replaced the map entry. The
// list is immutable once shared. Plain value; one thread.
#pragma once

#include <cstddef>
#include <memory>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "formats/record_index.h"
#include "formats/vfile.h"

namespace rovane::formats {

class VFileMap {
  public:
    using List = std::vector<VFile>;

    VFileMap() = default;
    explicit VFileMap(std::shared_ptr<const List> records);

    size_t size() const { return _index.size(); }
    bool empty() const { return _index.empty(); }
    bool contains(std::string_view name) const { return find(name) != nullptr; }
    // The record named `name`, or null.
    const VFile* find(std::string_view name) const {
        return _records ? _index.Find(*_records, name) : nullptr;
    }
    // Throws std::out_of_range when there is none.
    const VFile& at(std::string_view name) const;
    void clear();
    // The shared list in its order (empty when there is none).
    const List& list() const;

  private:
    std::shared_ptr<const List> _records;
    RecordIndex _index;
};

}  // namespace rovane::formats
