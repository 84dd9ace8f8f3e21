#include "tools/publish/version_diff.h"

#include <string_view>
#include <unordered_map>

#include "base/utf8.h"

namespace rovane::tools {

using formats::VFile;

namespace {

// An old record by its name (the last of equal names, as a device's lookup
// finds it) and whether the new version still has a record of that name.
struct OldEntry {
    const VFile* record = nullptr;
    bool kept = false;
};

}  // namespace

VersionDiff CompareVersions(const std::vector<VFile>& oldRecords, const std::vector<VFile>& newRecords) {
    // One table serves both directions: the new records look their old ones
    // up and mark them kept; the old records not marked were removed. The keys
    // view the names in `oldRecords`, which outlives the table.
    std::unordered_map<std::string_view, OldEntry> before;
    before.reserve(oldRecords.size());
    for (size_t i = 1; i < oldRecords.size(); ++i) before[oldRecords[i].name].record = &oldRecords[i];

    VersionDiff diff;
    for (size_t i = 1; i < newRecords.size(); ++i) {
        const VFile& record = newRecords[i];
        auto old = before.find(record.name);
        if (old == before.end()) {
            diff.added.push_back(record);
        } else {
            old->second.kept = true;
            const VFile& previous = *old->second.record;
            if (previous.len == record.len && base::EqualsIgnoreCase(previous.hash, record.hash)) {
                ++diff.unchanged;
                continue;
            }
            diff.changed.push_back({record.name, previous.len, record.len, previous.hash, record.hash});
        }
        diff.downloads.push_back(record);
        diff.downloadBytes += record.len;
    }
    for (size_t i = 1; i < oldRecords.size(); ++i) {
        if (!before.find(oldRecords[i].name)->second.kept) diff.removed.push_back(oldRecords[i]);
    }
    return diff;
}

}  // namespace rovane::tools
