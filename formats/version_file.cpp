/*
 * Reads and writes a version number followed by the counted record list, with the path variants
 * wrapping the stream ones.
 */
#include "formats/version_file.h"

#include "base/files.h"

namespace rovane::formats {

VersionFile VersionFile::Read(base::BinaryReader& reader) {
    VersionFile file;
    file.version = reader.ReadInt32();
    file.files = VFile::ReadList(reader);
    return file;
}

VersionFile VersionFile::ReadFile(const std::string& path) {
    auto reader = base::BinaryReader::OpenFile(path);
    return Read(reader);
}

void VersionFile::Write(base::BinaryWriter& writer) const {
    writer.WriteInt32(version);
    VFile::WriteList(writer, files);
}

void VersionFile::WriteFile(const std::string& path) const {
    // The whole image is built in memory first, so a name that is not valid UTF-8 throws before
    // `path` is touched.
    base::BinaryWriter writer;
    Write(writer);
    base::WriteFileAtomic(path, writer.Bytes());
}

}  // namespace rovane::formats
