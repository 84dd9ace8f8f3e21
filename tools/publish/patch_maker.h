// PatchMaker: makes the zstd patch that turns one content of a record into
// another, in libzstd's patch-from mode: the old bytes are the reference
// (a prefix the new bytes are matched against), long-distance matching is
// on and the window covers the old and the new bytes together, so a match
// anywhere in the old file is found. The result is one ordinary zstd frame
// that `zstd -d --patch-from=OLD` also reads. Publisher side; nothing on the
// device calls it. Stateless; any thread.
#pragma once

#include <string>
#include <string_view>

namespace rovane::tools {

class PatchMaker {
  public:
    // The compression level: patches are made once and fetched by many.
    static constexpr int LEVEL = 19;

    // Throws std::runtime_error when libzstd refuses (out of memory, a
    // file beyond the largest window).
    static std::string Make(std::string_view oldBytes, std::string_view newBytes);
    // The window log that covers `oldLength` + `newLength` bytes.
    static int WindowLog(size_t oldLength, size_t newLength);
};

}  // namespace rovane::tools
