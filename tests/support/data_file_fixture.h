// Helpers for tests of version and data files: byte images built by hand
// (independently of the code under test), file writing and reading.
#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "formats/vfile.h"

namespace rovane::test_support {

struct PackedFile {
    std::string name;
    std::string content;
    std::string hash = {};  // empty: the real content hash text
};

// A data file image: count, records (name, len, hash), contents in order.
std::string DataFileImage(const std::vector<PackedFile>& files);
// A version file image: version, count, records.
std::string VersionFileImage(int32_t version, const std::vector<PackedFile>& files);
// Content hash text computed bit by bit (not through the code under test).
std::string ReferenceHash(const std::string& content);
std::string RandomContent(size_t size, uint32_t seed);
// The record of `file` as a download would list it (offset -1).
formats::VFile RecordOf(const PackedFile& file);
std::vector<formats::VFile> RecordsOf(const std::vector<PackedFile>& files);

void WriteBytes(const std::string& path, const std::string& bytes);  // creates parent folders
std::string ReadBytes(const std::string& path);                      // fails the test when unreadable

}  // namespace rovane::test_support
