/*
 * Builds small content projects on disk, packs them into bundles and lays the results out as an
 * app's shipped folder and a server's folder. BuildVersion is the pipeline behind both entry
 * points: it writes the project, packs it, adds the fillers, builds the version file over the
 * collected names and signs last. Publish runs it for versions 1 and 2. PublishVersion then
 * replaces the server's files and compares with the records in the given content, so it needs one
 * that Publish has filled.
 */
#include "tests/support/published_content.h"

#include <chrono>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <random>
#include <stdexcept>

#include "base/binary_reader.h"
#include "base/files.h"
#include "base/format.h"
#include "formats/utility.h"
#include "launcher/versions.h"
#include "tools/build/bundle_builder.h"
#include "tools/publish/publication_signer.h"
#include "tools/publish/versions_builder.h"

namespace rovane::test_support {

namespace {

namespace fs = std::filesystem;
using formats::VFile;

constexpr const char* SCENE_PATH = "Assets/HotUpdateResources/Scene/Game.scene";

// The notes and the enemy prefab are the same for every version. An empty assembly becomes a
// placeholder with the version number in it, so two versions without one still differ.
std::map<std::string, std::string> ProjectFiles(int version, const PublishOptions& options) {
    std::map<std::string, std::string> files = {
        {"Assets/HotUpdateResources/TextAsset/Notes.txt", "notes that never change\n"},
        {"Assets/HotUpdateResources/Prefab/Enemy.prefab", R"({"objects":[{"id":1,"name":"Enemy"}]})"},
    };
    const std::string& assembly = version == 1 ? options.assemblyV1 : options.assemblyV2;
    // (version 3 and later use the second assembly too)
    files["Assets/HotUpdateResources/Dll/HotUpdateScripts.bytes"] =
        assembly.empty() ? base::Format("placeholder assembly of version {0}", version) : assembly;
    if (version == 1) {
        files["Assets/HotUpdateResources/TextAsset/Localization.csv"] = "key,en\nhello,Hello\n";
        files[SCENE_PATH] =
            base::Format(R"({{"objects":[{{"id":1,"name":"{0}"}}]}})", PublishedContent::GAME_ROOT);
    } else if (version == 2) {
        files["Assets/HotUpdateResources/TextAsset/Localization.csv"] =
            "key,en\nhello,Hello again\nbye,Bye\n";
        files[SCENE_PATH] =
            base::Format(R"({{"objects":[{{"id":1,"name":"{0}"}},{{"id":2,"name":"{1}","parent":1}}]}})",
                         PublishedContent::GAME_ROOT, PublishedContent::V2_MARKER);
        files["Assets/HotUpdateResources/UI/Panel.prefab"] = R"({"objects":[{"id":1,"name":"Panel"}]})";
    } else {
        files["Assets/HotUpdateResources/TextAsset/Localization.csv"] =
            base::Format("key,en\nhello,Hello {0}\nbye,Bye\n", version);
        files[SCENE_PATH] =
            base::Format(R"({{"objects":[{{"id":1,"name":"{0}"}},{{"id":2,"name":"{1}","parent":1}}]}})",
                         PublishedContent::GAME_ROOT, EditionMarker(version));
        files["Assets/HotUpdateResources/UI/Panel.prefab"] = R"({"objects":[{"id":1,"name":"Panel"}]})";
    }
    return files;
}

std::string FillerName(int index) {
    return base::Format("filler_{0:d4}.bin", index);
}

// The seed is version * 1000003 + index, so version 2, index 5 gives 2000011, and no two fillers
// share a seed while the index stays below 1000003. The standard fixes this generator's sequence,
// so a filler comes out the same from run to run.
std::string FillerBytes(int version, int index, size_t size) {
    std::mt19937_64 random(static_cast<uint64_t>(version) * 1000003u + static_cast<uint64_t>(index));
    std::string bytes(size, '\0');
    size_t i = 0;
    for (; i + 8 <= size; i += 8) {
        uint64_t word = random();
        std::memcpy(bytes.data() + i, &word, 8);
    }
    // The tail takes the low byte of a fresh word for each byte: size 20 is two whole words and
    // four such draws.
    for (; i < size; ++i) bytes[i] = static_cast<char>(random());
    return bytes;
}

std::vector<VFile> ReadVersionFile(const std::string& path) {
    auto reader = base::BinaryReader::OpenFile(path);
    reader.ReadInt32();
    return VFile::ReadList(reader);
}

// Builds one version into `out` and returns the packed file names in order.
std::vector<std::string> BuildVersion(const std::string& work, int version, const PublishOptions& options,
                                      const std::string& out) {
    const std::string project = base::Format("{0}/project_v{1}", work, version);
    for (const auto& [path, bytes] : ProjectFiles(version, options)) {
        base::CreateDirectories(project + "/" + base::FolderPart(path));
        base::WriteFileAtomic(project + "/" + path, bytes);
    }
    tools::BundleBuilder builder;
    builder.hashFile = [](const std::string& path) { return formats::Utility::GetFileCRC32Hash(path); };
    base::CreateDirectories(out);
    std::vector<std::string> names = builder.Build(project, out).bundles;
    // Name and file go together, so that the version file built below does not list the bundle.
    // Versions other than 2 keep it even when the option is set.
    if (version == 2 && options.leaveOutManifest) {
        std::erase(names, std::string(tools::BundleBuilder::MANIFEST_BUNDLE));
        base::RemoveAll(out + "/" + tools::BundleBuilder::MANIFEST_BUNDLE);
    }
    for (int i = 0; i < options.fillerFiles; ++i) {
        // Plain writes: thousands of fillers must not wait for the disk one by one.
        const std::string bytes = FillerBytes(version, i, options.fillerSize);
        std::ofstream(out + "/" + FillerName(i), std::ios::binary)
            .write(bytes.data(), std::streamsize(bytes.size()));
        names.push_back(FillerName(i));
    }
    // Needs the final list of names, so it runs after the fillers are added. Signing follows, as
    // it works on the finished folder.
    tools::VersionsBuilder::Build(out, names, version);
    if (options.signingKey != nullptr) {
        const int64_t expires = options.expires != 0
                                    ? options.expires
                                    : std::chrono::duration_cast<std::chrono::seconds>(
                                          std::chrono::system_clock::now().time_since_epoch())
                                              .count() +
                                          365 * 86400;
        tools::PublicationSigner::Sign(out, *options.signingKey, expires);
    }
    return names;
}

// Compares by name and hash, so a new file counts as changed and one that has disappeared is not
// reported. The new files must already lie in the platform folder. `before` must not refer to
// content.published, which is overwritten before `before` is read.
void ListChanges(PublishedContent& content, const std::vector<VFile>& before) {
    content.published = ReadVersionFile(content.platformFolder + "/ver");
    content.changed.clear();
    std::map<std::string, std::string> oldHashes;
    for (const VFile& record : before) oldHashes[record.name] = record.hash;
    // Record 0 is the data file "res", not a packed file.
    for (size_t i = 1; i < content.published.size(); ++i) {
        const VFile& record = content.published[i];
        auto old = oldHashes.find(record.name);
        if (old == oldHashes.end() || old->second != record.hash) content.changed.push_back(record.name);
    }
}

}  // namespace

PublishedContent Publish(const std::string& root, const PublishOptions& options) {
    PublishedContent content;
    const std::string work = root + "/work";
    const std::string v1 = work + "/v1";
    const std::string v2 = work + "/v2";
    BuildVersion(work, 1, options, v1);
    content.v1Folder = v1;
    content.files = BuildVersion(work, 2, options, v2);

    // The app ships "ver" and "res" only (and the statement of a signed version).
    content.shippedFolder = root + "/shipped";
    base::CreateDirectories(content.shippedFolder);
    // An unsigned build has no "ver.sig", so an absent name is passed over.
    for (const char* name : {"ver", "res", "ver.sig"}) {
        if (!base::FileExists(v1 + "/" + name)) continue;
        fs::copy_file(v1 + "/" + name, content.shippedFolder + "/" + name,
                      fs::copy_options::overwrite_existing);
    }

    content.serverFolder = root + "/server";
    content.platformFolder = content.serverFolder + "/DLC" +
                             (options.platformFolder.empty() ? std::string() : "/" + options.platformFolder);
    base::CreateDirectories(content.platformFolder);
    for (const auto& entry : fs::directory_iterator(v2)) {
        // Linked where the file system allows: large sets need not lie on the disk twice.
        const std::string target = content.platformFolder + "/" + entry.path().filename().string();
        // A link cannot replace an existing target, so one left from an earlier publish is removed
        // first. The link call resets linkFailure, so its own result decides on the copy. A linked
        // file is one file under two names: overwriting it in place on the server changes work/v2
        // too.
        std::error_code linkFailure;
        fs::remove(target, linkFailure);
        fs::create_hard_link(entry.path(), target, linkFailure);
        if (linkFailure) fs::copy_file(entry.path(), target, fs::copy_options::overwrite_existing);
    }

    content.shipped = ReadVersionFile(content.shippedFolder + "/ver");
    ListChanges(content, content.shipped);
    if (content.shipped.empty() || content.shipped.front().name != "res") {
        throw std::logic_error("the shipped version file must start with the data file");
    }
    return content;
}

std::string EditionMarker(int version) {
    return base::Format("Edition{0}", version);
}

// Goes by the folder in `content`, not by options.platformFolder, and leaves the shipped records
// alone. `changed` becomes relative to the version published just before: publishing 3 after 2
// lists what differs between those two.
void PublishVersion(PublishedContent& content, const std::string& root, int version,
                    const PublishOptions& options) {
    const std::string work = root + "/work";
    const std::string out = base::Format("{0}/v{1}", work, version);
    base::RemoveAll(out);
    content.files = BuildVersion(work, version, options, out);
    const std::vector<VFile> before = content.published;
    // Emptying the folder drops files the new version no longer has. It also removes any hard
    // links to work/v2, so the copies below do not write into that build.
    base::RemoveAll(content.platformFolder);
    base::CreateDirectories(content.platformFolder);
    for (const auto& entry : fs::directory_iterator(out)) {
        fs::copy_file(entry.path(), content.platformFolder + "/" + entry.path().filename().string(),
                      fs::copy_options::overwrite_existing);
    }
    ListChanges(content, before);
}

// Reads the server's folder as it is now, so after PublishVersion the bytes are those of the newer
// version.
std::string PublishedBytes(const PublishedContent& content, const std::string& name) {
    auto bytes = base::ReadFile(content.platformFolder + "/" + name);
    if (!bytes) throw std::runtime_error("no published file " + name);
    return *bytes;
}

}  // namespace rovane::test_support
