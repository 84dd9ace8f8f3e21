// `rovane build DIR --version N --out SERVER`: a game project (`rovane new`)
// from sources to a publication a device can download. In order, and
// stopping at the first step that fails (exit 1; nothing is published):
//
// 1. the version must be above the one SERVER already publishes for the
//    platform (unless --force);
// 2. the C# sources in Scripts/ are compiled against the script API
//    assembly (errors as FILE:LINE:COLUMN), and the assembly must have the
//    shell's entry;
// 3. the scenes and prefabs are checked (content_validator.h);
// 4. the assembly (and its symbol file) is encrypted with the project's key
//    and the content is packed into bundles with "ver" and "res"
//    (content_build.h) in DIR/Build/;
// 5. with --deltas K (3 by default), the patches from the last K versions
//    that SERVER keeps are made into the "ver.d" folder and listed in
//    "ver.deltas" (DeltaPublication; staged, SERVER's "ver.d" is copied into
//    STAGE and carried on there);
// 6. with --sign-key, the publication is signed ("ver.sig", see
//    `rovane publish`), its patches included;
// 7. the files are copied into SERVER/DLC/<platform folder>/ ("res", the
//    statement and "ver" last, so a device never sees a version whose files
//    are not there yet), or with --stage STAGE into STAGE/DLC/<platform
//    folder>/ (an empty folder; SERVER is then only read), for a sync to a
//    web server or object storage in the order --upload-order FILE lists
//    (UploadOrder; paths relative to STAGE, or to SERVER).
//
// It prints what a device on the previous version downloads (names, sizes),
// what a device on each kept version downloads with and without patches,
// and what a new device downloads.
#include <cstdio>
#include <filesystem>
#include <memory>
#include <stdexcept>
#include <string>

#include "app/commands.h"
#include "base/files.h"
#include "base/format.h"
#include "formats/delta_index.h"
#include "formats/signed_statement.h"
#include "launcher/versions.h"
#include "script/hotfix/dll_mgr.h"
#include "script/hotfix/init.h"
#include "script/runtime/domain.h"
#include "script/runtime/runtime.h"
#include "script/runtime/script_method.h"
#include "shell/app_setup.h"
#include "tools/build/content_build.h"
#include "tools/build/content_validator.h"
#include "tools/build/platform_folder.h"
#include "tools/build/project_file.h"
#include "tools/build/project_template.h"
#include "tools/build/script_compiler.h"
#include "tools/publish/delta_publication.h"
#include "tools/publish/delta_report.h"
#include "tools/publish/signing_options.h"
#include "tools/publish/upload_order.h"
#include "tools/publish/version_diff.h"

#ifndef ROVANE_MCS_PATH
#define ROVANE_MCS_PATH "mcs"
#endif

namespace rovane::app {

namespace {

namespace fs = std::filesystem;
using formats::VFile;
using launcher::Versions;

struct BuildArguments {
    std::string project;
    std::string server;
    int version = 0;
    std::string platform;
    std::string keyFile;
    bool force = false;
    std::string stage;
    std::string uploadOrder;
    int deltas = tools::DeltaPublication::DEFAULT_DELTAS;
    tools::SigningOptions signing;
};

int Fail(const std::string& why) {
    std::fprintf(stderr, "rovane: build: %s\n", why.c_str());
    return 1;
}

void Say(const std::string& line) {
    std::printf("%s\n", line.c_str());
    std::fflush(stdout);
}

std::string Bytes(int64_t count) {
    return base::Format("{0} bytes", count);
}

// Copies the packed files into `target`: every file first, "res" next and
// "ver" last; then removes what the previous version listed and this one
// does not. Each file is replaced whole (written beside, then renamed).
void PublishInto(const std::string& packed, const std::vector<VFile>& records,
                 const std::vector<VFile>& previous, const std::string& target) {
    auto copy = [&](const std::string& name) {
        const std::string path = target + "/" + name;
        base::CreateDirectories(base::FolderPart(path));
        base::CopyFileAtomic(packed + "/" + name, path);
    };
    for (size_t i = 1; i < records.size(); ++i) copy(records[i].name);
    copy(std::string(Versions::Dataname));
    // The side file of patches (its patches are in place already), else none.
    const std::string deltas = formats::DeltaIndex::FILE_NAME;
    if (base::FileExists(packed + "/" + deltas)) {
        copy(deltas);
    } else {
        base::RemoveAll(target + "/" + deltas);
    }
    // A signed publication's statement, else none (an earlier one would
    // vouch for other bytes); "ver" last.
    const std::string statement = formats::SignedStatement::FILE_NAME;
    if (base::FileExists(packed + "/" + statement)) {
        copy(statement);
    } else {
        base::RemoveAll(target + "/" + statement);
    }
    copy(std::string(Versions::Filename));
    for (size_t i = 1; i < previous.size(); ++i) {
        bool kept = false;
        for (const VFile& record : records) kept = kept || record.name == previous[i].name;
        if (!kept) base::RemoveAll(target + "/" + previous[i].name);
    }
}

constexpr const char* FIELD_CHECK_TYPE = "Rovane.Engine.Internal.ClassBindSupport";

// The game assembly loaded for inspection: its classes, their members and its entry.
class AssemblyCheck {
  public:
    explicit AssemblyCheck(const tools::ScriptBuild& build) {
        _domain = script::Domain::Create("Build");
        auto image = base::ReadFile(build.assembly);
        if (!image) throw std::runtime_error(base::Format("cannot read {0}", build.assembly));
        _domain->LoadAssembly(*image);
    }
    bool HasClass(const std::string& fullName) const {
        auto type = _domain->FindType(fullName);
        return type && _domain->IsScriptType(*type);
    }
    // Why a stored field record would not fill the member of `fullName`
    // (the binder's own rules, in the script API), or none.
    std::optional<std::string> CheckField(const std::string& fullName, const std::string& member, int kind,
                                          const std::string& value) const {
        auto type = _domain->FindType(fullName);
        if (!type) return std::nullopt;
        auto support = _domain->FindType(FIELD_CHECK_TYPE);
        auto check = support ? script::ScriptMethod::Find(*support, "CheckField", 4) : std::nullopt;
        if (!check)
            throw std::runtime_error(base::Format("the script API lacks {0}.CheckField", FIELD_CHECK_TYPE));
        script::Value problem = check->Invoke({}, {type->ReflectionObject(), member, kind, value});
        if (auto* text = std::get_if<std::string>(&problem)) return *text;
        return std::nullopt;
    }
    bool HasEntry(const std::string& type, const std::string& method) const {
        auto found = _domain->FindType(type);
        if (!found || !_domain->IsScriptType(*found)) return false;
        auto entry = script::ScriptMethod::Find(*found, method, 0);
        return entry && entry->IsStatic();
    }

  private:
    std::shared_ptr<script::Domain> _domain;
};

void StartScriptRuntime() {
    if (script::Runtime::IsStarted()) return;
    script::RuntimeSettings settings;
    // Only types are looked at: the JIT needs no ahead-of-time images.
    settings.mode = script::ExecutionMode::Jit;
    script::Runtime::Configure(settings);
    script::Runtime::Get();
}

int Build(const BuildArguments& arguments) {
    tools::ProjectFile project = tools::ProjectFile::Read(arguments.project);
    const std::string platform = arguments.platform.empty() ? project.Platform() : arguments.platform;
    const std::string target = tools::ServerPlatformFolder(arguments.server, platform);
    if (arguments.version <= 0) return Fail("--version must be a positive number");
    // Staged, the publication goes into STAGE in the server's layout.
    const std::string written =
        arguments.stage.empty() ? target : tools::ServerPlatformFolder(arguments.stage, platform);
    if (!arguments.stage.empty() && fs::exists(arguments.stage) &&
        (!fs::is_directory(arguments.stage) || !fs::is_empty(arguments.stage))) {
        return Fail(base::Format("the staging folder {0} must be empty or not exist yet", arguments.stage));
    }

    // 1. The version.
    const std::string publishedVer = target + "/" + std::string(Versions::Filename);
    const std::vector<VFile> previous = tools::ReadVersionRecords(publishedVer);
    const int32_t publishedVersion = previous.empty() ? -1 : Versions::LoadVersion(publishedVer);
    if (publishedVersion >= arguments.version && !arguments.force) {
        return Fail(
            base::Format("{0} already publishes version {1}; give --version {2} or higher (--force "
                         "publishes version {3} anyway)",
                         target, publishedVersion, publishedVersion + 1, arguments.version));
    }
    if (project.entryType != script::Init::ENTRY_TYPE || project.entryMethod != script::Init::ENTRY_METHOD) {
        return Fail(base::Format("{0}/{1}: the entry must be {2}.{3} (the shell starts the game there)",
                                 arguments.project, tools::ProjectFile::FILE_NAME, script::Init::ENTRY_TYPE,
                                 script::Init::ENTRY_METHOD));
    }
    const std::string key =
        tools::ReadKeyFile(arguments.keyFile.empty() ? project.KeyPath() : arguments.keyFile);
    // The signing key and expiry are checked before anything is built.
    tools::PublicationSigning signer(arguments.signing);

    // 2. The scripts.
    StartScriptRuntime();
    tools::ScriptCompileOptions compile;
    compile.projectFolder = arguments.project;
    compile.scriptsFolder = project.scripts;
    compile.outputFolder = (fs::path(arguments.project) / tools::ProjectTemplate::BUILD_FOLDER).string();
    compile.apiAssembly = script::Runtime::Get().ApiAssemblyPath();
    compile.compiler = base::FileExists(ROVANE_MCS_PATH) ? ROVANE_MCS_PATH : "mcs";
    tools::ScriptBuild scripts;
    std::vector<std::string> warnings;
    try {
        scripts = tools::ScriptCompiler::Compile(compile, &warnings);
    } catch (const tools::ScriptCompileError& error) {
        for (const auto& line : warnings) std::fprintf(stderr, "%s\n", line.c_str());
        for (const auto& line : error.diagnostics) std::fprintf(stderr, "%s\n", line.c_str());
        return Fail(std::string(error.what()) + "; nothing was published");
    }
    for (const auto& line : warnings) std::fprintf(stderr, "%s\n", line.c_str());
    if (scripts.reused) {
        Say(base::Format("the scripts are unchanged since the last build: {0}", scripts.assembly));
    } else {
        Say(base::Format("compiled {0} {1} into {2}", scripts.sources.size(),
                         scripts.sources.size() == 1 ? "script" : "scripts", scripts.assembly));
    }
    AssemblyCheck assembly(scripts);
    if (!assembly.HasEntry(script::Init::ENTRY_TYPE, script::Init::ENTRY_METHOD)) {
        return Fail(
            base::Format("the scripts have no class {0} with a static method {1}() without parameters: the "
                         "shell starts the game there; nothing was published",
                         script::Init::ENTRY_TYPE, script::Init::ENTRY_METHOD));
    }

    // 3. The content.
    shell::AppSetup::RegisterTypes();
    tools::ContentValidator validator;
    validator.hasClass = [&assembly](const std::string& name) { return assembly.HasClass(name); };
    validator.checkField = [&assembly](const std::string& name, const std::string& member, int kind,
                                       const std::string& value) {
        return assembly.CheckField(name, member, kind, value);
    };
    const std::vector<std::string> problems = validator.CheckProject(arguments.project);
    if (!problems.empty()) {
        for (const auto& line : problems) std::fprintf(stderr, "%s\n", line.c_str());
        return Fail(base::Format("{0} {1} in the content; nothing was published", problems.size(),
                                 problems.size() == 1 ? "problem" : "problems"));
    }
    if (!base::FileExists((fs::path(arguments.project) / tools::ProjectTemplate::GAME_SCENE).string())) {
        std::fprintf(stderr,
                     "warning: there is no %s: the launcher loads that scene and then starts the game\n",
                     (fs::path(arguments.project) / tools::ProjectTemplate::GAME_SCENE).string().c_str());
    }

    // 4. Encrypt and pack.
    tools::ContentVersion content;
    content.version = arguments.version;
    content.sources.push_back(arguments.project);
    content.generated[std::string(script::DLLMgr::ENCRYPTED_PATH)] =
        tools::EncryptFile(scripts.assembly, key);
    if (project.symbols)
        content.generated[script::Init::SYMBOLS_ASSET_PATH] = tools::EncryptFile(scripts.symbols, key);
    const std::string work = compile.outputFolder;
    const std::string packed = base::Format("{0}/v{1}", work, arguments.version);
    const std::vector<std::string> bundles = tools::PackContent(content, work + "/stage", packed);
    const std::vector<VFile> records =
        tools::ReadVersionRecords(packed + "/" + std::string(Versions::Filename));

    // 5. Patches, from the versions the server folder keeps.
    using tools::DeltaPublication;
    const DeltaPublication::Options deltas{arguments.deltas, key};
    base::CreateDirectories(written);
    const std::string sideFile = packed + "/" + formats::DeltaIndex::FILE_NAME;
    if (deltas.deltas > 0) {
        if (!arguments.stage.empty()) DeltaPublication::SeedStage(target, written);
        DeltaPublication::KeepPublished(target, written);
        DeltaPublication::WriteIndex(packed, DeltaPublication::Make(packed, written, deltas));
    } else {
        base::RemoveAll(sideFile);
    }

    // 6. Sign.
    if (std::string line = signer.Apply(packed, written); !line.empty()) Say(line);

    // 7. Publish.
    PublishInto(packed, records, arguments.stage.empty() ? previous : std::vector<VFile>{}, written);
    DeltaPublication::Commit(written, deltas);
    Say(base::Format("published version {0} ({1} bundles) into {2}/ for the platform {3}", arguments.version,
                     bundles.size(), written, platform));
    if (!arguments.uploadOrder.empty()) {
        const std::string root = arguments.stage.empty() ? arguments.server : arguments.stage;
        std::string prefix = fs::path(written).lexically_relative(root).generic_string();
        prefix = prefix == "." ? std::string() : prefix + "/";
        std::vector<std::string> files;
        for (const VFile& record : records) files.push_back(record.name);
        for (std::string& file : DeltaPublication::Files(written)) files.push_back(std::move(file));
        files.emplace_back(Versions::Filename);
        if (base::FileExists(written + "/" + formats::SignedStatement::FILE_NAME))
            files.emplace_back(formats::SignedStatement::FILE_NAME);
        tools::UploadOrder::Write(tools::UploadOrder::Of(files, prefix), arguments.uploadOrder);
    }

    if (publishedVersion >= 0) {
        const tools::VersionDiff diff = tools::CompareVersions(previous, records);
        Say(base::Format("a device on version {0} downloads {1} {2}, {3}:", publishedVersion,
                         diff.downloads.size(), diff.downloads.size() == 1 ? "file" : "files",
                         Bytes(diff.downloadBytes)));
        for (const VFile& file : diff.downloads) Say(base::Format("  {0}  {1}", file.name, Bytes(file.len)));
    }
    for (const std::string& line : tools::DeltaReport(written)) Say(line);
    if (!records.empty()) {
        Say(base::Format("a new device downloads {0}, {1}", records.front().name,
                         Bytes(records.front().len)));
    }
    return 0;
}

}  // namespace

void AddBuildCommand(CLI::App& cli, VerbAction& action) {
    auto* command = cli.add_subcommand(
        "build", "compile, check, encrypt, pack and publish a game project into a server folder");
    auto arguments = std::make_shared<BuildArguments>();
    command->add_option("DIR", arguments->project, "the game project (holds rovane.json)")->required();
    command->add_option("--version", arguments->version, "the resource version to publish")->required();
    command->add_option("--out", arguments->server, "the server folder (serve it with rovane serve)")
        ->required();
    command->add_option("--platform", arguments->platform, "the platform (default: the project's)");
    command->add_option("--key-file", arguments->keyFile, "the key file (default: the project's)");
    command->add_flag("--force", arguments->force,
                      "publish even when the version is not above the published one");
    command
        ->add_option("--deltas", arguments->deltas,
                     "how many earlier versions get patches instead of whole files (0: none)")
        ->capture_default_str()
        ->check(CLI::NonNegativeNumber);
    tools::UploadOrder::AddOptions(
        *command, arguments->stage, arguments->uploadOrder,
        "write the publication into this empty folder (server layout) instead of --out");
    tools::AddSigningOptions(*command, arguments->signing);
    command->callback([&action, arguments] { action = [arguments] { return Build(*arguments); }; });
}

}  // namespace rovane::app
