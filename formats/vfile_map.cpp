/*
 * Indexes a shared record list by name at construction, so lookups and walks in order use the same
 * records.
 */
#include "formats/vfile_map.h"

namespace rovane::formats {

VFileMap::VFileMap(std::shared_ptr<const List> records) : _records(std::move(records)) {
    if (_records) _index.Rebuild(*_records);
}

const VFile& VFileMap::at(std::string_view name) const {
    const VFile* file = find(name);
    if (file == nullptr) throw std::out_of_range("No record named '" + std::string(name) + "'");
    return *file;
}

void VFileMap::clear() {
    _index.clear();
    _records.reset();
}

const VFileMap::List& VFileMap::list() const {
    // A static empty list lets the function return a reference even when no list is held.
    static const List none;
    return _records ? *_records : none;
}

}  // namespace rovane::formats
