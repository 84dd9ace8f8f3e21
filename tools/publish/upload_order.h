// UploadOrder: the order in which a publication's files go to a web server,
// object storage or a CDN origin, so that a device that updates meanwhile
// never sees a "ver" whose files are not there yet: every content file (and
// patch) first, in byte order of their paths, then the data file "res", then
// the statement "ver.sig" (when signed), and "ver" last.
//
// The listing (Write) is one path per line, relative to the folder that is
// uploaded, with "/" between folders, in that order and nothing else; a
// sync tool or a check reads it as it is. Plain functions; any thread.
#pragma once

#include <CLI/CLI.hpp>
#include <string>
#include <vector>

namespace rovane::tools {

struct UploadOrder {
    // `files`: the publication's paths below `prefix` ("" or "DLC/Android/").
    static std::vector<std::string> Of(const std::vector<std::string>& files, const std::string& prefix = "");
    // The listing into `path`, or onto standard output for "-".
    static void Write(const std::vector<std::string>& order, const std::string& path);
    // The publishing verbs' options: --stage FOLDER (the publication goes
    // into that empty folder) and --upload-order FILE.
    static void AddOptions(CLI::App& command, std::string& stage, std::string& uploadOrder,
                           const std::string& stageHelp);
};

}  // namespace rovane::tools
