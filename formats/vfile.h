// VFile: one file record of a version file or a data file — name, length and
// content hash text, plus, in memory only, its index position (`id`) and the
// byte offset of its content in the data file (`offset`, -1 until placed).
// Plain value; the disk or list that holds a record owns it.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "base/binary_reader.h"
#include "base/binary_writer.h"

namespace rovane::formats {

struct VFile {
    std::string hash;
    int64_t id = 0;
    int64_t len = 0;
    std::string name;
    int64_t offset = -1;

    // The smallest stored record: two one-byte length prefixes and the length.
    static constexpr int64_t MIN_RECORD_SIZE = 10;

    // Writes name, len and hash. Throws std::invalid_argument for a name or
    // hash that is not valid UTF-8.
    void Serialize(base::BinaryWriter& writer) const;
    // Reads name, len and hash into this record. A negative length is
    // refused with base::InvalidDataError.
    void Deserialize(base::BinaryReader& reader);

    // The int32 record count that precedes a list of records. A negative
    // count, or one that cannot fit in what is left of the source, is refused
    // before anything is allocated.
    static int32_t ReadCount(base::BinaryReader& reader);
    // A record count followed by that many records.
    static std::vector<VFile> ReadList(base::BinaryReader& reader);
    static void WriteList(base::BinaryWriter& writer, const std::vector<VFile>& files);
    // The records of a list in place, for the operations that take records
    // from several lists without copying them.
    static std::vector<const VFile*> Pointers(const std::vector<VFile>& files);
};

}  // namespace rovane::formats
