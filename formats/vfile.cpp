/*
 * Converts file records to and from their stored form: a count, then name, length and hash for
 * each record. ReadList has the count checked before it sizes the vector and then lets each record
 * read itself, in the field order Serialize wrote. `id` and `offset` are not stored, so they keep
 * their defaults after ReadList.
 */
#include "formats/vfile.h"

#include <stdexcept>

#include "base/format.h"

namespace rovane::formats {

void VFile::Serialize(base::BinaryWriter& writer) const {
    writer.WriteString(name);
    writer.WriteInt64(len);
    writer.WriteString(hash);
}

void VFile::Deserialize(base::BinaryReader& reader) {
    name = reader.ReadString();
    len = reader.ReadInt64();
    if (len < 0)
        throw base::InvalidDataError(base::Format("Invalid length {0} for the file '{1}'.", len, name));
    hash = reader.ReadString();
}

int32_t VFile::ReadCount(base::BinaryReader& reader) {
    int64_t at = reader.Position();
    int32_t count = reader.ReadInt32();
    if (count < 0)
        throw base::InvalidDataError(base::Format("Invalid record count {0} at position {1}.", count, at));
    // Widened to 64 bits so the product cannot overflow. A count of 5 needs at least 50 bytes and
    // is refused with 49 left.
    if (int64_t(count) * MIN_RECORD_SIZE > reader.Remaining())
        throw base::EndOfStreamError(
            base::Format("Unable to read beyond the end of the stream: {0} records cannot fit in the {1} "
                         "bytes that are left.",
                         count, reader.Remaining()));
    return count;
}

std::vector<VFile> VFile::ReadList(base::BinaryReader& reader) {
    int32_t count = ReadCount(reader);
    std::vector<VFile> files(static_cast<size_t>(count));
    for (auto& file : files) file.Deserialize(reader);
    return files;
}

void VFile::WriteList(base::BinaryWriter& writer, const std::vector<VFile>& files) {
    // The count is stored as a signed int32; a larger size would not survive the cast below.
    if (files.size() > 0x7FFFFFFF) throw std::invalid_argument("Too many records for one file.");
    writer.WriteInt32(static_cast<int32_t>(files.size()));
    for (const auto& file : files) file.Serialize(writer);
}

// The pointers hold only while `files` lives and is not resized.
std::vector<const VFile*> VFile::Pointers(const std::vector<VFile>& files) {
    std::vector<const VFile*> pointers;
    pointers.reserve(files.size());
    for (const VFile& file : files) pointers.push_back(&file);
    return pointers;
}

}  // namespace rovane::formats
