/*
 * Fills the map from names to list positions that Find() reads.
 */
#include "launcher/record_index.h"

namespace Rovane::Core {

void RecordIndex::Rebuild(const std::vector<VFile>& records) {
    _positions.clear();
    _positions.reserve(records.size());
    for (size_t i = 0; i < records.size(); ++i)
        _positions.insert_or_assign(std::string_view(records[i].name), i);
}

void RecordIndex::Add(const std::vector<VFile>& records, size_t position) {
    // For a duplicate name the map keeps the earlier record's view as its key and replaces only
    // the position, so both records must stay in place.
    _positions.insert_or_assign(std::string_view(records[position].name), position);
}

}  // namespace Rovane::Core
