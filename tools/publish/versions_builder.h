// VersionsBuilder: publishes a folder's version file ("ver") and data file
// ("res", the index of the packed files) for the files it holds, as the
// launcher's Versions reads them. Publisher side; nothing on the device calls
// it. Any thread; one folder at a time.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace rovane::tools {

class VersionsBuilder {
  public:
    // Writes outputPath/ver and outputPath/res for the files `bundles`
    // (names relative to outputPath) with resource version `version`. Names
    // that are unsafe or not UTF-8 and missing files are refused before
    // anything is written; both files are written beside the published ones
    // (name + Versions::PUBLISHING_SUFFIX) and replace them only when
    // complete, so a failure leaves the published "ver" and "res" as they were.
    static void Build(const std::string& outputPath, const std::vector<std::string>& bundles,
                      int32_t version);
};

}  // namespace rovane::tools
