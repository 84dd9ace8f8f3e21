// What changed between two published versions, by their version files'
// records (the data file "res", always the first record, is left out: a
// device that holds a data file downloads only the loose files that changed).
// A record changed when its length or content hash differs (hash texts are
// compared ignoring case). Used by `rovane build` (what a device on the
// previous version downloads) and by `rovane diff` / `rovane inspect OLD NEW`.
// Pure functions; any thread.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "formats/vfile.h"

namespace rovane::tools {

struct VersionDiff {
    struct Change {
        std::string name;
        int64_t oldLen = 0;
        int64_t newLen = 0;
        std::string oldHash;
        std::string newHash;
    };
    std::vector<formats::VFile> added;
    std::vector<formats::VFile> removed;
    std::vector<Change> changed;
    size_t unchanged = 0;

    // What a device on the old version downloads: the changed and added
    // files, in the new version's order, and their bytes.
    std::vector<formats::VFile> downloads;
    int64_t downloadBytes = 0;
};

// `oldRecords` and `newRecords` as read from version files (records 0 are "res").
VersionDiff CompareVersions(const std::vector<formats::VFile>& oldRecords,
                            const std::vector<formats::VFile>& newRecords);

}  // namespace rovane::tools
