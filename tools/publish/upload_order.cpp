/*
 * Sorts a publication's paths so that the files which announce it go after the content they refer
 * to, and writes that list for an upload tool. Of gives each name a rank and sorts by rank, then
 * by path; Write puts out the result unchanged.
 */
#include "tools/publish/upload_order.h"

#include <algorithm>
#include <cstdio>
#include <stdexcept>

#include "base/files.h"
#include "base/format.h"
#include "formats/signed_statement.h"
#include "launcher/versions.h"

namespace rovane::tools {
namespace {

using launcher::Versions;

// Where a file goes: content first, then "res", "ver.sig" and "ver".
int Rank(const std::string& name) {
    // The whole relative path is compared, so "sub/ver" counts as content, and so do "ver.deltas"
    // and the patches.
    if (name == Versions::Filename) return 3;
    if (name == formats::SignedStatement::FILE_NAME) return 2;
    if (name == Versions::Dataname) return 1;
    return 0;
}

}  // namespace

std::vector<std::string> UploadOrder::Of(const std::vector<std::string>& files, const std::string& prefix) {
    std::vector<std::string> order = files;
    std::stable_sort(order.begin(), order.end(), [](const std::string& a, const std::string& b) {
        const int rankA = Rank(a);
        const int rankB = Rank(b);
        return rankA != rankB ? rankA < rankB : a < b;
    });
    // The prefix is added after sorting, because Rank would not recognise "DLC/Android/ver". For
    // example, ver, b, res, a becomes a, b, res, ver, each then prefixed.
    for (std::string& name : order) name = prefix + name;
    return order;
}

void UploadOrder::Write(const std::vector<std::string>& order, const std::string& path) {
    std::string text;
    for (const std::string& name : order) text += name + "\n";
    if (path == "-") {
        std::fwrite(text.data(), 1, text.size(), stdout);
        std::fflush(stdout);
        return;
    }
    base::WriteFileAtomic(path, text);
}

void UploadOrder::AddOptions(CLI::App& command, std::string& stage, std::string& uploadOrder,
                             const std::string& stageHelp) {
    command.add_option("--stage", stage, stageHelp);
    command.add_option(
        "--upload-order", uploadOrder,
        "write the order of upload (content, res, ver.sig, ver) to this file (-: standard output)");
}

}  // namespace rovane::tools
