// VersionFile: the contents of a version file "ver" — the resource version
// number and the file records in file order — read and written without side
// effects (Versions::LoadVersions adds its bookkeeping on top). Plain value;
// any thread.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "formats/vfile.h"

namespace rovane::formats {

struct VersionFile {
    int32_t version = 0;
    std::vector<VFile> files;

    // Throws base::EndOfStreamError for a truncated file and
    // base::InvalidDataError for impossible counts or lengths.
    static VersionFile Read(base::BinaryReader& reader);
    static VersionFile ReadFile(const std::string& path);
    void Write(base::BinaryWriter& writer) const;
    // Writes the file atomically (a temporary file renamed over `path`).
    void WriteFile(const std::string& path) const;
};

}  // namespace rovane::formats
