// Version files from arbitrary bytes: reading never crashes or allocates
// beyond the input, and whatever reads writes back to the same records.
#include <cstddef>
#include <cstdint>
#include <stdexcept>
#include <string>
#include <string_view>

#include "base/binary_reader.h"
#include "base/binary_writer.h"
#include "formats/record_paths.h"
#include "formats/version_file.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::string_view bytes(reinterpret_cast<const char*>(data), size);
    rovane::formats::VersionFile ver;
    try {
        rovane::base::BinaryReader reader(bytes);
        ver = rovane::formats::VersionFile::Read(reader);
    } catch (const rovane::base::EndOfStreamError&) {
        return 0;
    } catch (const rovane::base::InvalidDataError&) {
        return 0;
    }
    rovane::base::BinaryWriter writer;
    ver.Write(writer);  // names come back sanitised, so writing cannot fail
    rovane::base::BinaryReader again(writer.Bytes());
    auto back = rovane::formats::VersionFile::Read(again);
    if (back.version != ver.version || back.files.size() != ver.files.size() || again.Remaining() != 0)
        __builtin_trap();
    for (size_t i = 0; i < ver.files.size(); ++i) {
        const auto& a = ver.files[i];
        const auto& b = back.files[i];
        if (a.name != b.name || a.len != b.len || a.hash != b.hash || a.len < 0) __builtin_trap();
        if (rovane::formats::detail::IsSafeRecordName(a.name) &&
            (a.name.starts_with("/") || a.name == ".." || a.name.starts_with("../") ||
             a.name.find("/../") != std::string::npos || a.name.ends_with("/..")))
            __builtin_trap();
    }
    return 0;
}
