#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "app/commands.h"
#include "app/content_build.h"
#include "app/delta_report.h"
#include "app/signing_options.h"
#include "base/files.h"
#include "base/format.h"
#include "base/utf8.h"
#include "launcher/delta_index.h"
#include "launcher/delta_publication.h"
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
    if (name == statement || name == statement + ".writing") return true;
    // The side file of patches and the folder of patches and kept content.
    return Rovane::Core::DeltaPublication::IsDeltaFile(name);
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

// `rovane publish DIR --version N [--deltas K] [--key-file F] [--sign-key
// NAME.key [--expires WHEN]]`: writes DIR/ver and DIR/res for every file of
// DIR, DIR/ver.deltas with the patches from the last K versions (see
// DeltaPublication; --key-file lets the game assembly's bundle be patched
// decrypted), and DIR/ver.sig when signed.
void AddPublishCommand(CLI::App& cli, VerbAction& action) {
    auto* command = cli.add_subcommand("publish", "write ver and res for the bundles of a folder");
    auto dir = std::make_shared<std::string>();
    auto version = std::make_shared<int32_t>(0);
    command->add_option("DIR", *dir, "the folder of files to publish")->required();
    command->add_option("--version", *version, "the resource version number")->required();
    auto deltas = std::make_shared<Rovane::Core::DeltaPublication::Options>();
    auto keyFile = std::make_shared<std::string>();
    command
        ->add_option("--deltas", deltas->deltas,
                     "how many earlier versions get patches instead of whole files (0: none)")
        ->capture_default_str()
        ->check(CLI::NonNegativeNumber);
    command->add_option("--key-file", *keyFile,
                        "the assembly key, so that the assembly's bundle is patched decrypted");
    auto signing = std::make_shared<SigningOptions>();
    AddSigningOptions(*command, *signing);
    command->callback([&action, dir, version, signing, deltas, keyFile] {
        action = [dir, version, signing, deltas, keyFile] {
            using Rovane::Core::DeltaPublication;
            if (!fs::is_directory(*dir)) throw std::runtime_error(base::Format("'{0}' is not a folder", *dir));
            // The keys and the expiry are checked before anything is written.
            PublicationSigning signer(*signing);
            if (!keyFile->empty()) deltas->key = ReadKeyFile(*keyFile);
            // The version published until now, while its files still match.
            if (deltas->deltas > 0) DeltaPublication::KeepPublished(*dir);
            auto names = PublishedFiles(*dir);
            Versions::BuildVersions(*dir, names, *version);
            std::printf("%s\n", base::Format("published {0} files as version {1} in {2}", names.size(), *version,
                                             *dir)
                                    .c_str());
            if (deltas->deltas > 0) {
                const auto index = DeltaPublication::Make(*dir, *dir, *deltas);
                base::WriteFileAtomic(*dir + "/" + Rovane::Core::DeltaIndex::FILE_NAME, index.Text());
            }
            DeltaPublication::Commit(*dir, *deltas);
            for (const std::string& line : DeltaReport(*dir)) std::printf("%s\n", line.c_str());
            if (std::string line = signer.Apply(*dir); !line.empty()) std::printf("%s\n", line.c_str());
            return 0;
        };
    });
}

}  // namespace app
