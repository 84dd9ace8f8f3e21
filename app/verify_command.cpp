/*
 * Turns the parsed options into settings for a record-by-record check of one data file, then
 * reports the outcome. Parsing only fills the shared arguments and stores an action; the check
 * runs when that action is called. Verify first finds the save folder, then checks, and hands the
 * same result to the repair step if one was asked for. Damaged records and the all-intact line go
 * to stdout, the other closing lines to stderr.
 */
#include <cstdio>
#include <memory>
#include <stdexcept>
#include <string>

#include "app/commands.h"
#include "base/files.h"
#include "launcher/data_file_check.h"
#include "launcher/downloader.h"
#include "tools/build/platform_folder.h"

namespace rovane::app {
namespace {

struct VerifyArguments {
    std::string data;
    bool repair = false;
    std::string baseUrl;
    std::string trustKey;
    std::string platform = tools::HostPlatformName();
};

// The save folder of a persistent data folder ("DIR/DLC/"), or DIR itself
// when it holds the data file.
std::string SaveFolderOf(const std::string& data) {
    // With "/data", a res file directly in it and none in DLC, the result is "/data/". If both or
    // neither exist, DLC wins and the result is "/data/DLC/". Callers append file names directly,
    // so the trailing slash must stay.
    const std::string folder = data.empty() || data.back() == '/' ? data : data + "/";
    if (!base::FileExists(folder + "DLC/res") && base::FileExists(folder + "res")) return folder;
    return folder + "DLC/";
}

int Verify(const VerifyArguments& arguments) {
    using launcher::DataFileCheck;
    DataFileCheck::Options options;
    options.saveFolder = SaveFolderOf(arguments.data);
    // Without a key trustedKeyPem keeps its default. A key that was named but cannot be read stops
    // the command, so the check never runs with fewer demands than the user asked for.
    if (!arguments.trustKey.empty()) {
        auto pem = base::ReadFile(arguments.trustKey);
        if (!pem) throw std::runtime_error("Cannot read the trusted key " + arguments.trustKey);
        options.trustedKeyPem = *pem;
    }
    options.baseUrl = arguments.baseUrl;
    options.platformFolder = tools::PlatformFolder(arguments.platform);
    const DataFileCheck check(options);
    DataFileCheck::Result result = check.Check();
    const std::string res = options.saveFolder + "res";
    for (const auto& damage : result.damaged)
        std::printf("damaged  %s: %s\n", damage.name.c_str(), damage.why.c_str());
    if (result.damaged.empty()) {
        std::printf("verify: %s: all %zu records are intact (%s)\n", res.c_str(), result.records,
                    launcher::Downloader::GetDisplaySize(result.length).c_str());
        return 0;
    }
    // When the index cannot be read the record counts say nothing useful, so the message names the
    // index instead.
    const std::string found = result.wholeFile ? std::string("the data file's index cannot be read")
                                               : std::to_string(result.damaged.size()) + " damaged of " +
                                                     std::to_string(result.records) + " records";
    if (!arguments.repair) {
        std::fprintf(stderr, "rovane verify: %s: %s; not repaired (--repair --base-url URL fetches them)\n",
                     res.c_str(), found.c_str());
        return 1;
    }
    // Repair works from the result of the check and writes its outcome back into it, so the fields
    // read below are meaningful only after this call.
    check.Repair(result);
    if (!result.repaired) {
        std::fprintf(stderr, "rovane verify: %s: %s; not repaired: %s\n", res.c_str(), found.c_str(),
                     result.repairProblem.c_str());
        return 1;
    }
    std::fprintf(stderr, "rovane verify: %s: %s; repaired: fetched %zu files, %s\n", res.c_str(),
                 found.c_str(), result.fetchedFiles,
                 launcher::Downloader::GetDisplaySize(result.fetchedBytes).c_str());
    return 1;
}

}  // namespace

// `rovane verify --data DIR [--repair --base-url URL] [--trust-key NAME.pub]`:
// checks the device's data file record by record and lists what is damaged;
// with --repair fetches exactly that. Exit 0 when all is well, 1 when
// something was damaged (repaired or not: the last line says which), 2 on a
// usage error.
void AddVerifyCommand(CLI::App& cli, VerbAction& action) {
    auto* command = cli.add_subcommand("verify",
                                       "check a device's data file record by record; --repair fetches "
                                       "what is damaged");
    // Shared ownership keeps the arguments alive after this function returns, since parsing and
    // the stored action both use them later.
    auto arguments = std::make_shared<VerifyArguments>();
    command->add_option("--data", arguments->data, "the persistent data folder (its DLC/ holds ver and res)")
        ->required();
    auto* repair =
        command->add_flag("--repair", arguments->repair, "fetch the damaged records from the server");
    auto* baseUrl = command->add_option("--base-url", arguments->baseUrl, "the download server's base URL");
    // Giving --repair without --base-url is a usage error, while --base-url alone is accepted and
    // fetches nothing.
    repair->needs(baseUrl);
    command->add_option("--trust-key", arguments->trustKey,
                        "NAME.pub: also check every record's SHA-256 against the signed statement");
    command->add_option("--platform", arguments->platform,
                        "the platform whose server folder the files come from");
    command->callback([&action, arguments] { action = [arguments] { return Verify(*arguments); }; });
}

}  // namespace rovane::app
