#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "app/commands.h"
#include "base/files.h"
#include "base/format.h"
#include "base/utf8.h"
#include "formats/delta_index.h"
#include "formats/signed_statement.h"
#include "launcher/vdisk.h"
#include "launcher/versions.h"
#include "tools/build/content_build.h"
#include "tools/publish/delta_publication.h"
#include "tools/publish/delta_report.h"
#include "tools/publish/signing_options.h"
#include "tools/publish/upload_order.h"
#include "tools/publish/versions_builder.h"

namespace rovane::app {
namespace {

namespace fs = std::filesystem;
using launcher::Versions;
using tools::VersionsBuilder;

// Top-level files that are the published index itself or leftovers of writing it.
bool IsIndexFile(const std::string& name) {
    const std::string publishing(Versions::PUBLISHING_SUFFIX);
    for (std::string_view index : {Versions::Dataname, Versions::Filename}) {
        const std::string file(index);
        for (const std::string& suffix :
             {std::string(), std::string(launcher::VDisk::TEMPORARY_SUFFIX), std::string(".writing"),
              publishing, publishing + std::string(launcher::VDisk::TEMPORARY_SUFFIX),
              publishing + ".writing"}) {
            if (name == file + suffix) return true;
        }
    }
    // A signed publication's statement, and the leftover of writing it.
    const std::string statement = formats::SignedStatement::FILE_NAME;
    if (name == statement || name == statement + ".writing") return true;
    // The side file of patches and the folder of patches and kept content.
    return tools::DeltaPublication::IsDeltaFile(name);
}

// Every regular file below `dir`, names relative with "/", in byte order. A
// symbolic link is published under its own name when it stays inside `dir`;
// one that leads out of it is refused.
std::vector<std::string> PublishedFiles(const std::string& dir) {
    std::vector<std::string> names;
    for (const auto& entry : fs::recursive_directory_iterator(dir)) {
        std::string name = entry.path().lexically_relative(dir).generic_string();
        if (entry.is_symlink() && !base::ResolvesInside(entry.path().string(), dir))
            throw std::runtime_error(
                base::Format("'{0}' in '{1}' is a symbolic link that leads out of the folder",
                             base::SanitizeUtf8(name), dir));
        if (!entry.is_regular_file()) continue;
        if (!IsIndexFile(name)) names.push_back(std::move(name));
    }
    std::sort(names.begin(), names.end());
    return names;
}

// A staging folder must hold nothing but the publication about to be
// written, and lie outside the folder it is made from.
void CheckStage(const std::string& dir, const std::string& stage) {
    std::error_code error;
    if (fs::exists(stage, error) && (!fs::is_directory(stage, error) || !fs::is_empty(stage, error)))
        throw std::runtime_error(
            base::Format("the staging folder '{0}' must be empty or not exist yet", stage));
    const fs::path from = fs::weakly_canonical(dir, error);
    const fs::path to = fs::weakly_canonical(stage, error);
    auto [fromEnd, toAt] = std::mismatch(from.begin(), from.end(), to.begin(), to.end());
    if (fromEnd == from.end())
        throw std::runtime_error(base::Format("the staging folder '{0}' lies inside '{1}'", stage, dir));
}

struct PublishArguments {
    std::string dir;
    int32_t version = 0;
    std::string stage;
    std::string uploadOrder;
    tools::SigningOptions signing;
    tools::DeltaPublication::Options deltas;
    std::string keyFile;
};

int Publish(const PublishArguments& arguments) {
    const std::string& dir = arguments.dir;
    if (!fs::is_directory(dir)) throw std::runtime_error(base::Format("'{0}' is not a folder", dir));
    if (!arguments.stage.empty()) CheckStage(dir, arguments.stage);
    // The keys and the expiry are checked before anything is written.
    tools::PublicationSigning signer(arguments.signing);
    using tools::DeltaPublication;
    DeltaPublication::Options deltas = arguments.deltas;
    if (!arguments.keyFile.empty()) deltas.key = tools::ReadKeyFile(arguments.keyFile);
    auto names = PublishedFiles(dir);
    // Staged: the files are copied and the publication written beside them,
    // the folder they came from stays as it is.
    const std::string& folder = arguments.stage.empty() ? dir : arguments.stage;
    if (deltas.deltas > 0) {
        // The versions kept so far and the one published until now, while
        // its files still match.
        if (!arguments.stage.empty()) DeltaPublication::SeedStage(dir, folder);
        DeltaPublication::KeepPublished(dir, folder);
    }
    if (!arguments.stage.empty()) {
        for (const std::string& name : names) {
            const fs::path target = fs::path(folder) / name;
            fs::create_directories(target.parent_path());
            fs::copy_file(fs::path(dir) / name, target, fs::copy_options::overwrite_existing);
        }
    }
    VersionsBuilder::Build(folder, names, arguments.version);
    std::printf("%s\n", base::Format("published {0} files as version {1} in {2}", names.size(),
                                     arguments.version, folder)
                            .c_str());
    if (deltas.deltas > 0)
        DeltaPublication::WriteIndex(folder, DeltaPublication::Make(folder, folder, deltas));
    DeltaPublication::Commit(folder, deltas);
    for (const std::string& line : tools::DeltaReport(folder)) std::printf("%s\n", line.c_str());
    if (std::string line = signer.Apply(folder); !line.empty()) std::printf("%s\n", line.c_str());
    if (!arguments.uploadOrder.empty()) {
        std::vector<std::string> files = names;
        for (std::string& file : DeltaPublication::Files(folder)) files.push_back(std::move(file));
        files.emplace_back(Versions::Dataname);
        files.emplace_back(Versions::Filename);
        if (base::FileExists((fs::path(folder) / formats::SignedStatement::FILE_NAME).string()))
            files.emplace_back(formats::SignedStatement::FILE_NAME);
        tools::UploadOrder::Write(tools::UploadOrder::Of(files), arguments.uploadOrder);
    }
    return 0;
}

}  // namespace

// `rovane publish DIR --version N [--deltas K] [--key-file F] [--sign-key
// NAME.key [--expires WHEN]] [--stage STAGE] [--upload-order FILE]`: writes
// DIR/ver and DIR/res for every file of DIR, DIR/ver.deltas with the patches
// from the last K versions (DeltaPublication; --key-file lets the game
// assembly's bundle be patched decrypted), and DIR/ver.sig when signed; with
// --stage, the files and
// the publication go into the empty folder STAGE instead, DIR stays as it
// is; --upload-order writes the order of upload (UploadOrder) to FILE ("-":
// standard output).
void AddPublishCommand(CLI::App& cli, VerbAction& action) {
    auto* command = cli.add_subcommand("publish", "write ver and res for the bundles of a folder");
    auto arguments = std::make_shared<PublishArguments>();
    command->add_option("DIR", arguments->dir, "the folder of files to publish")->required();
    command->add_option("--version", arguments->version, "the resource version number")->required();
    tools::UploadOrder::AddOptions(
        *command, arguments->stage, arguments->uploadOrder,
        "write the publication into this empty folder instead of DIR (DIR stays as it is)");
    command
        ->add_option("--deltas", arguments->deltas.deltas,
                     "how many earlier versions get patches instead of whole files (0: none)")
        ->capture_default_str()
        ->check(CLI::NonNegativeNumber);
    command->add_option("--key-file", arguments->keyFile,
                        "the assembly key, so that the assembly's bundle is patched decrypted");
    tools::AddSigningOptions(*command, arguments->signing);
    command->callback([&action, arguments] { action = [arguments] { return Publish(*arguments); }; });
}

}  // namespace rovane::app
