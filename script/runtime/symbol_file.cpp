#include "script/runtime/symbol_file.h"

#include <cctype>
#include <cstdint>
#include <cstring>
#include <string>

#include "base/format.h"
#include "script/runtime/script_exception.h"

namespace rovane::script {
namespace {

constexpr uint64_t MDB_MAGIC = 0x45e82623fd7fa614ULL;
constexpr int32_t MDB_MAJOR_VERSION = 50;
constexpr size_t HEADER_SIZE = 32;        // magic, major, minor, module id
constexpr size_t OFFSET_TABLE_SIZE = 80;  // twenty 32-bit fields

[[noreturn]] void Refuse(std::string_view why) {
    std::string message = base::Format("The symbol file cannot be used: {0}", why);
    throw ScriptException("System.BadImageFormatException", message,
                          "System.BadImageFormatException: " + message);
}

template <typename T>
T Read(std::string_view bytes, size_t offset) {
    T value;
    std::memcpy(&value, bytes.data() + offset, sizeof(T));
    return value;  // the format is little-endian, as are our targets
}

// The module id in the runtime's text form: the first three fields of the
// GUID are stored little-endian.
std::string ModuleIdText(std::string_view bytes, size_t offset) {
    static const int ORDER[16] = {3, 2, 1, 0, 5, 4, 7, 6, 8, 9, 10, 11, 12, 13, 14, 15};
    std::string text;
    for (int i = 0; i < 16; ++i) {
        if (i == 4 || i == 6 || i == 8 || i == 10) text += '-';
        text += base::Format("{0:X2}", static_cast<uint8_t>(bytes[offset + ORDER[i]]));
    }
    return text;
}

bool SameText(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i) {
        if (std::toupper(static_cast<unsigned char>(a[i])) != std::toupper(static_cast<unsigned char>(b[i])))
            return false;
    }
    return true;
}

}  // namespace

void SymbolFile::Validate(std::string_view symbols, std::string_view moduleId) {
    if (symbols.size() < HEADER_SIZE + OFFSET_TABLE_SIZE || Read<uint64_t>(symbols, 0) != MDB_MAGIC) {
        Refuse("not a symbol file");
    }
    if (Read<int32_t>(symbols, 8) != MDB_MAJOR_VERSION) Refuse("unsupported symbol file version");
    if (!SameText(ModuleIdText(symbols, 16), moduleId)) Refuse("the symbol file belongs to another assembly");

    size_t table = HEADER_SIZE;
    auto field = [&](int index) { return Read<int32_t>(symbols, table + 4 * static_cast<size_t>(index)); };
    if (static_cast<uint64_t>(field(0)) != symbols.size()) Refuse("the symbol file is truncated or padded");
    // (offset, size) pairs: data section, compile units, sources, methods, anonymous scopes.
    const int REGIONS[][2] = {{1, 2}, {4, 5}, {7, 8}, {10, 11}, {14, 15}};
    for (const auto& region : REGIONS) {
        int64_t offset = field(region[0]);
        int64_t size = field(region[1]);
        if (offset < 0 || size < 0 || offset + size > static_cast<int64_t>(symbols.size())) {
            Refuse("a table of the symbol file lies outside it");
        }
    }
    // Counts against table sizes: compile units and sources 8 bytes an
    // entry, methods 12.
    if (field(3) < 0 || static_cast<int64_t>(field(3)) * 8 > field(5) || field(6) < 0 ||
        static_cast<int64_t>(field(6)) * 8 > field(8) || field(9) < 0 ||
        static_cast<int64_t>(field(9)) * 12 > field(11)) {
        Refuse("the symbol file's tables are inconsistent");
    }
}

}  // namespace rovane::script
