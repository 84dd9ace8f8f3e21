// Data file indexes from arbitrary bytes: loading never crashes or allocates
// beyond the input, and an accepted index places every record inside the
// input, back to back after the index.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "base/binary_reader.h"
#include "launcher/vdisk.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::string_view bytes(reinterpret_cast<const char*>(data), size);
    rovane::launcher::VDisk disk;
    try {
        rovane::base::BinaryReader reader(bytes);
        disk.LoadIndex(reader);
    } catch (const rovane::base::EndOfStreamError&) {
        return 0;
    } catch (const rovane::base::InvalidDataError&) {
        return 0;
    }
    int64_t next = disk.ContentStart();
    for (const auto& file : disk.files) {
        if (file.offset != next || file.len < 0) __builtin_trap();
        next += file.len;
    }
    if (next > int64_t(size) || next != disk.ContentStart() + disk.ContentLength()) __builtin_trap();
    for (const auto& file : disk.files) {
        auto found = disk.GetFile(file.name);
        if (!found) __builtin_trap();
    }
    return 0;
}
