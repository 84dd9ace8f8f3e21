/*
 * Works on the text of names and paths alone and never touches the disk, so symbolic links are not
 * resolved. The two name checks cut a name into segments and stop at the first bad one, while
 * RelativeRecordName normalises both of its paths and then compares prefixes. FindRecord in the
 * header looks a name up as written first and asks IsNormalRecordName whether normalising could
 * still give another name.
 */
#include "formats/record_paths.h"

#include <filesystem>

#include "base/files.h"
#include "base/format.h"

namespace rovane::formats::detail {
namespace {

std::string Normal(std::string_view path) {
    return std::filesystem::path(path).lexically_normal().generic_string();
}

}  // namespace

bool IsSafeRecordName(std::string_view name) {
    if (name.empty() || name.find('\0') != std::string_view::npos) return false;
    if (name.front() == '/' || name.front() == '\\') return false;
    if (name.size() >= 2 && name[1] == ':') return false;  // a drive letter
    // Every segment names something: no "..", no "." (the folder itself: a
    // record "." would stand for the whole folder), no empty segment (a name
    // ending in "/" is a folder, not a file).
    size_t start = 0;
    // `<=` gives a trailing separator one more round: for "a/", start becomes 2, equal to the
    // size, and the empty segment found there refuses the name.
    while (start <= name.size()) {
        size_t end = name.find_first_of("/\\", start);
        if (end == std::string_view::npos) end = name.size();
        std::string_view segment = name.substr(start, end - start);
        if (segment.empty() || segment == "." || segment == "..") return false;
        start = end + 1;
    }
    return true;
}

void CheckRecordName(std::string_view name, std::string_view listedIn) {
    if (!IsSafeRecordName(name))
        throw base::InvalidDataError(
            base::Format("Refused the file name '{0}' listed in '{1}': a name must be a relative file path "
                         "inside its folder.",
                         name, listedIn));
}

std::string JoinRecordPath(std::string_view folder, std::string_view name) {
    // An empty folder has no last character to look at, and adding "/" would make the name
    // absolute.
    if (folder.empty()) return std::string(name);
    std::string path(folder);
    if (path.back() != '/') path += '/';
    path += name;
    return path;
}

std::optional<std::string> RelativeRecordName(std::string_view path, std::string_view folder) {
    std::string file = Normal(path);
    if (folder.empty()) {
        if (file.empty() || file.front() == '/' || file.starts_with("../")) return std::nullopt;
        return file;
    }
    std::string root = Normal(folder);
    // The closing "/" keeps folder "data" from matching "database/a.bin". With root "data/", the
    // path "data/./a.bin" normalises to "data/a.bin" and yields "a.bin"; the folder itself is too
    // short to pass the size test.
    if (root.empty() || root.back() != '/') root += '/';
    if (file.size() <= root.size() || !file.starts_with(root)) return std::nullopt;
    return file.substr(root.size());
}

bool IsNormalRecordName(std::string_view name) {
    if (name.empty() || name.front() == '/' || name.find('\\') != std::string_view::npos) return false;
    size_t start = 0;
    while (start <= name.size()) {
        size_t end = name.find('/', start);
        if (end == std::string_view::npos) end = name.size();
        std::string_view segment = name.substr(start, end - start);
        if (segment.empty() || segment == "." || segment == "..") return false;
        start = end + 1;
    }
    return true;
}

}  // namespace rovane::formats::detail
