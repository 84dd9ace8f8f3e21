// The line handling that the publication's text files share (the signed
// statement "ver.sig" and the side file of patches "ver.deltas"): lines split
// on "\n", and the test that a name or path can stand on one line. Pure
// functions; any thread.
#pragma once

#include <string_view>
#include <vector>

namespace rovane::formats::detail {

// The lines of `text` without their "\n"; a last line without one counts.
std::vector<std::string_view> SplitLines(std::string_view text);
// True for a non-empty text without control characters.
bool FitsOnALine(std::string_view text);

}  // namespace rovane::formats::detail
