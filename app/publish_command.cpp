#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "app/commands.h"
#include "app/signing_options.h"
#include "base/files.h"
#include "base/format.h"
#include "base/utf8.h"
#include "launcher/signed_statement.h"
#include "launcher/vdisk.h"
#include "launcher/versions.h"

namespace app {
namespace {

namespace fs = std::filesystem;
using Rovane::Core::Versions;

// Top-level files that are the published index itself or leftovers of writing it.
bool IsIndexFile(const std::string& name) {
    const std::string publishing(Versions::PUBLISHING_SUFFIX);
    for (std::string_view index : {Versions::Dataname, Versions::Filename}) {
        const std::string file(index);
        for (const std::string& suffix : {std::string(), std::string(Rovane::Core::VDisk::TEMPORARY_SUFFIX),
                                          std::string(".writing"), publishing,
                                          publishing + std::string(Rovane::Core::VDisk::TEMPORARY_SUFFIX),
                                          publishing + ".writing"}) {
            if (name == file + suffix) return true;
        }
    }
    // A signed publication's statement, and the leftover of writing it.
    const std::string statement = Rovane::Core::SignedStatement::FILE_NAME;
    return name == statement || name == statement + ".writing";
}

// Every regular file below `dir`, names relative with "/", in byte order. A
// symbolic link is published under its own name when it stays inside `dir`;
// one that leads out of it is refused.
std::vector<std::string> PublishedFiles(const std::string& dir) {
    std::vector<std::string> names;
    for (const auto& entry : fs::recursive_directory_iterator(dir)) {
        std::string name = entry.path().lexically_relative(dir).generic_string();
        if (entry.is_symlink() && !base::ResolvesInside(entry.path().string(), dir))
            throw std::runtime_error(base::Format("'{0}' in '{1}' is a symbolic link that leads out of the folder",
                                                  base::SanitizeUtf8(name), dir));
        if (!entry.is_regular_file()) continue;
        if (!IsIndexFile(name)) names.push_back(std::move(name));
    }
    std::sort(names.begin(), names.end());
    return names;
}

}  // namespace

// `rovane publish DIR --version N [--sign-key NAME.key [--expires WHEN]]`:
// writes DIR/ver and DIR/res for every file of DIR, and DIR/ver.sig when signed.
void AddPublishCommand(CLI::App& cli, VerbAction& action) {
    auto* command = cli.add_subcommand("publish", "write ver and res for the bundles of a folder");
    auto dir = std::make_shared<std::string>();
    auto version = std::make_shared<int32_t>(0);
    command->add_option("DIR", *dir, "the folder of files to publish")->required();
    command->add_option("--version", *version, "the resource version number")->required();
    auto signing = std::make_shared<SigningOptions>();
    AddSigningOptions(*command, *signing);
    command->callback([&action, dir, version, signing] {
        action = [dir, version, signing] {
            if (!fs::is_directory(*dir)) throw std::runtime_error(base::Format("'{0}' is not a folder", *dir));
            // The key and the expiry are checked before anything is written.
            PublicationSigning signer(*signing);
            auto names = PublishedFiles(*dir);
            Versions::BuildVersions(*dir, names, *version);
            std::printf("%s\n", base::Format("published {0} files as version {1} in {2}", names.size(), *version,
                                             *dir)
                                    .c_str());
            if (std::string line = signer.Apply(*dir); !line.empty()) std::printf("%s\n", line.c_str());
            return 0;
        };
    });
}

}  // namespace app
