/*
 * Compares two record lists by name. Both are indexed first; a pass over the new records then
 * sorts out added, changed and unchanged ones, and a pass over the old records finds those
 * removed.
 */
#include "app/version_diff.h"

#include <map>

#include "base/utf8.h"

namespace app {

using Rovane::Core::VFile;

VersionDiff CompareVersions(const std::vector<VFile>& oldRecords, const std::vector<VFile>& newRecords) {
    // The maps point into the caller's vectors and copy no records. Starting at 1 skips "res" and
    // also copes with an empty list.
    std::map<std::string, const VFile*> before;
    for (size_t i = 1; i < oldRecords.size(); ++i) before[oldRecords[i].name] = &oldRecords[i];
    std::map<std::string, const VFile*> after;
    for (size_t i = 1; i < newRecords.size(); ++i) after[newRecords[i].name] = &newRecords[i];

    VersionDiff diff;
    for (size_t i = 1; i < newRecords.size(); ++i) {
        const VFile& record = newRecords[i];
        auto old = before.find(record.name);
        if (old == before.end()) {
            diff.added.push_back(record);
        } else if (old->second->len != record.len || !base::EqualsIgnoreCase(old->second->hash, record.hash)) {
            diff.changed.push_back({record.name, old->second->len, record.len, old->second->hash, record.hash});
        } else {
            ++diff.unchanged;
            // Skips the download lines below, which added and changed records both reach.
            continue;
        }
        diff.downloads.push_back(record);
        diff.downloadBytes += record.len;
    }
    for (size_t i = 1; i < oldRecords.size(); ++i) {
        if (after.count(oldRecords[i].name) == 0) diff.removed.push_back(oldRecords[i]);
    }
    return diff;
}

}  // namespace app
