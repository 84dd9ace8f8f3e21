/*
 * Turns the download plans that DeltaPublication works out for a server folder into one printable
 * sentence each, in the order Plans returns them. The byte counts are taken as they come; the
 * share is worked out here.
 */
#include "tools/publish/delta_report.h"

#include "base/files.h"
#include "base/format.h"
#include "formats/delta_index.h"
#include "tools/publish/delta_publication.h"

namespace rovane::tools {

using tools::DeltaPublication;

std::vector<std::string> DeltaReport(const std::string& server) {
    std::vector<std::string> lines;
    for (const DeltaPublication::DevicePlan& plan : DeltaPublication::Plans(server)) {
        // Tenths of a percent, printed without the locale's separators.
        const int64_t permille =
            plan.withoutPatches > 0
                ? (plan.withPatches * 1000 + plan.withoutPatches / 2) / plan.withoutPatches
                : 1000;
        // The share is rounded half up in whole numbers: 1 byte of 3 gives (1000 + 1) / 3 = 333,
        // printed as 33.3. A plan with nothing to download counts as 100.0.
        lines.push_back(base::Format(
            "a device on version {0} downloads {1} bytes with patches ({2} of {3} {4} as patches, {5}.{6} "
            "%), {7} "
            "bytes without",
            plan.version, plan.withPatches, plan.patches, plan.files, plan.files == 1 ? "file" : "files",
            permille / 10, permille % 10, plan.withoutPatches));
    }
    return lines;
}

}  // namespace rovane::tools
