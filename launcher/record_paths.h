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

#include "launcher/vfile.h"

namespace Rovane::Core::detail {

bool IsSafeRecordName(std::string_view name);
// Throws base::InvalidDataError naming the record and the file that lists it.
void CheckRecordName(std::string_view name, std::string_view listedIn);

// `name` inside `folder` ("" means the current folder).
std::string JoinRecordPath(std::string_view folder, std::string_view name);

// The name that `path` has relative to `folder`, with "/" separators; absent
// when the path is not inside the folder.
std::optional<std::string> RelativeRecordName(std::string_view path, std::string_view folder);

// The record for the file at `path`: by its whole name relative to `folder`
// first (names with a folder part), else by the final path component.
const VFile* FindRecord(const VFileMap& records, std::string_view folder, std::string_view path);

}  // namespace Rovane::Core::detail
