// Where the records of a version or data file live on disk: a record's name
// is relative to the folder of the file that lists it. These helpers refuse
// names that could reach outside that folder or name no file in it (empty,
// absolute, "..", ".", an empty segment such as a trailing "/", NUL) —
// record names come from downloaded files — and look records up by the path
// of their loose file. Pure functions; any thread.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "formats/vfile.h"
#include "formats/vfile_map.h"

namespace rovane::formats::detail {

bool IsSafeRecordName(std::string_view name);
// Throws base::InvalidDataError naming the record and the file that lists it.
void CheckRecordName(std::string_view name, std::string_view listedIn);

// `name` inside `folder` ("" means the current folder).
std::string JoinRecordPath(std::string_view folder, std::string_view name);

// The name that `path` has relative to `folder`, with "/" separators; absent
// when the path is not inside the folder.
std::optional<std::string> RelativeRecordName(std::string_view path, std::string_view folder);

// True when `name` is already in normal form: relative, "/" separators only,
// no empty, "." or ".." segment (so normalising it changes nothing).
bool IsNormalRecordName(std::string_view name);

// The record for the file at `path`: by its whole name relative to `folder`
// first (names with a folder part), else by the final path component.
// `find(name)` gives the record named `name` or null. A path that is
// `folder` + "/" + a name in normal form costs one lookup when the record is
// there; only other spellings of a path are normalised.
template <typename Lookup>
const VFile* FindRecord(const Lookup& find, std::string_view folder, std::string_view path) {
    bool normal = false;
    if (folder.empty() || (path.size() > folder.size() && path.starts_with(folder) &&
                           (folder.back() == '/' || path[folder.size()] == '/'))) {
        std::string_view rest =
            folder.empty() ? path : path.substr(folder.size() + (folder.back() == '/' ? 0 : 1));
        if (const VFile* file = find(rest)) return file;
        normal = IsNormalRecordName(rest);
    }
    if (!normal) {
        if (auto relative = RelativeRecordName(path, folder)) {
            if (const VFile* file = find(std::string_view(*relative))) return file;
        }
    }
    const size_t slash = path.find_last_of("/\\");
    return find(slash == std::string_view::npos ? path : path.substr(slash + 1));
}
inline const VFile* FindRecord(const VFileMap& records, std::string_view folder, std::string_view path) {
    return FindRecord([&](std::string_view name) { return records.find(name); }, folder, path);
}

}  // namespace rovane::formats::detail
