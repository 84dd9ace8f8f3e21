// The lines that `rovane build`, `rovane publish` and `rovane diff` print
// about a server folder's patches: for a device on each kept earlier
// version, the bytes it downloads with the patches of "ver.deltas" and
// without them. Main thread of the command line.
#pragma once

#include <string>
#include <vector>

namespace rovane::tools {

// No lines when the folder keeps no earlier version.
std::vector<std::string> DeltaReport(const std::string& server);

}  // namespace rovane::tools
