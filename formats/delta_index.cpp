/*
 * Writes the side file's line format, reads it back strictly and looks up records and patches.
 * Parse checks the encoding, the header and the version, then takes one item per line; a patch
 * line attaches to the nearest record line before it, so order matters. One bad item fails the
 * whole parse. Lookups are linear scans that return pointers into the index's own vectors, so the
 * pointers hold only until those vectors change.
 */
#include "formats/delta_index.h"

#include <cctype>
#include <charconv>

#include "base/binary_reader.h"
#include "base/files.h"
#include "base/format.h"
#include "base/utf8.h"
#include "formats/record_paths.h"
#include "formats/sha256.h"
#include "formats/text_lines.h"

namespace rovane::formats {
namespace {

// Splits off the first `count` space-separated words; the rest of the line
// (which may hold spaces: a name or a path) is the last element.
std::optional<std::vector<std::string_view>> Words(std::string_view line, size_t count) {
    std::vector<std::string_view> words;
    for (size_t i = 0; i < count; ++i) {
        size_t space = line.find(' ');
        // An empty word, from a leading or doubled space, fails like a missing one. With count 2,
        // "12 0a1b2c3d my file" gives "12", "0a1b2c3d" and "my file".
        if (space == std::string_view::npos || space == 0) return std::nullopt;
        words.push_back(line.substr(0, space));
        line.remove_prefix(space + 1);
    }
    if (line.empty()) return std::nullopt;
    words.push_back(line);
    return words;
}

// Accepts only a whole non-negative decimal number: trailing characters, a leading plus or space
// and overflow of int64_t all fail. On failure value may already be changed, as "-5" stores -5
// before it is refused.
bool ParseNumber(std::string_view text, int64_t& value) {
    if (text.empty()) return false;
    auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    return error == std::errc() && end == text.data() + text.size() && value >= 0;
}

bool IsCrcText(std::string_view text) {
    if (text.size() != 8) return false;
    for (char c : text)
        if (!std::isxdigit(static_cast<unsigned char>(c))) return false;
    return true;
}

}  // namespace

std::string DeltaIndex::Text() const {
    std::string text = base::Format("{0}\nversion {1}\n", HEADER, version);
    for (const Record& record : records) {
        // Parse reads one item per line, so a name that breaks the line could not be read back.
        if (!detail::FitsOnALine(record.name))
            throw std::invalid_argument(
                base::Format("the record name '{0}' cannot stand on one line", record.name));
        text += base::Format("record {0} {1} {2}\n", record.len, record.crc, record.name);
        for (const Patch& patch : record.patches) {
            text += base::Format("patch {0} {1} {2} {3} {4} {5} {6}\n", patch.baseLen, patch.baseCrc,
                                 patch.form, patch.len, patch.crc, patch.sha256, patch.path);
        }
    }
    return text;
}

DeltaIndex DeltaIndex::Parse(std::string_view text) {
    auto bad = [](size_t line, std::string_view why) {
        return base::InvalidDataError(base::Format("{0} line {1}: {2}", FILE_NAME, line + 1, why));
    };
    if (!base::IsValidUtf8(text))
        throw base::InvalidDataError(base::Format("{0} is not UTF-8 text", FILE_NAME));
    const std::vector<std::string_view> lines = detail::SplitLines(text);
    if (lines.size() < 2 || lines[0] != HEADER) throw bad(0, "not a deltas file (no header)");
    DeltaIndex index;
    int64_t version = 0;
    // On a line that is too short the prefix test fails first, before substr(8) could throw
    // std::out_of_range. The INT32_MAX bound keeps the cast below from changing the number.
    if (lines[1].substr(0, 8) != "version " || !ParseNumber(lines[1].substr(8), version) ||
        version > INT32_MAX)
        throw bad(1, "no version");
    index.version = static_cast<int32_t>(version);
    for (size_t i = 2; i < lines.size(); ++i) {
        std::string_view line = lines[i];
        if (line.substr(0, 7) == "record ") {
            auto words = Words(line.substr(7), 2);
            Record record;
            if (!words || !ParseNumber((*words)[0], record.len) || !IsCrcText((*words)[1]))
                throw bad(i, "a record needs a length, a CRC and a name");
            // The words are views into the text being parsed; copying them lets the index outlive
            // it.
            record.crc = std::string((*words)[1]);
            record.name = std::string((*words)[2]);
            if (!detail::IsSafeRecordName(record.name)) throw bad(i, "an unsafe record name");
            index.records.push_back(std::move(record));
        } else if (line.substr(0, 6) == "patch ") {
            // The patch is appended to records.back(), which needs at least one record.
            if (index.records.empty()) throw bad(i, "a patch before any record");
            // Six words and the rest of the line: the path is element 6 and may hold spaces. The
            // form, element 2, is tested apart to get its own message.
            auto words = Words(line.substr(6), 6);
            Patch patch;
            if (!words || !ParseNumber((*words)[0], patch.baseLen) || !IsCrcText((*words)[1]) ||
                !ParseNumber((*words)[3], patch.len) || !IsCrcText((*words)[4]) ||
                !Sha256::IsHexDigest((*words)[5]))
                throw bad(
                    i, "a patch needs a base length and CRC, a form, a length, a CRC, a SHA-256 and a path");
            patch.baseCrc = std::string((*words)[1]);
            patch.form = std::string((*words)[2]);
            if (patch.form != FORM_BYTES && patch.form != FORM_DECRYPTED)
                throw bad(i, "an unknown patch form");
            patch.crc = std::string((*words)[4]);
            patch.sha256 = std::string((*words)[5]);
            patch.path = std::string((*words)[6]);
            if (!detail::IsSafeRecordName(patch.path)) throw bad(i, "a patch path that leaves the folder");
            index.records.back().patches.push_back(std::move(patch));
        } else if (!line.empty()) {
            // Blank lines are skipped, but an unrecognised item is refused rather than ignored.
            throw bad(i, "an unknown item");
        }
    }
    return index;
}

std::optional<DeltaIndex> DeltaIndex::ReadFile(const std::string& path) {
    auto bytes = base::ReadFile(path);
    if (!bytes) return std::nullopt;
    return Parse(*bytes);
}

const DeltaIndex::Record* DeltaIndex::Find(std::string_view name, int64_t len, std::string_view crc) const {
    for (const Record& record : records)
        if (record.name == name && record.len == len && base::EqualsIgnoreCase(record.crc, crc))
            return &record;
    return nullptr;
}

const DeltaIndex::Patch* DeltaIndex::FindPatch(const Record& record, int64_t baseLen,
                                               std::string_view baseCrc) {
    // If several patches share a base, the first in list order wins, whatever its form.
    for (const Patch& patch : record.patches)
        if (patch.baseLen == baseLen && base::EqualsIgnoreCase(patch.baseCrc, baseCrc)) return &patch;
    return nullptr;
}

}  // namespace rovane::formats
