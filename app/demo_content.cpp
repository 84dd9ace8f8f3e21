#include "app/demo_content.h"

#include <sys/stat.h>

#include <filesystem>
#include <map>
#include <random>
#include <stdexcept>

#include "assets/bundle_builder.h"
#include "base/binary_reader.h"
#include "base/files.h"
#include "base/format.h"
#include "hotfix/crypto_helper.h"
#include "hotfix/dll_mgr.h"
#include "launcher/utility.h"
#include "launcher/versions.h"
#include "launcher/vfile.h"

namespace app {

namespace {

namespace fs = std::filesystem;
using Rovane::Core::VFile;

constexpr size_t KEY_LENGTH = 16;

[[noreturn]] void Fail(const std::string& why) { throw std::runtime_error(why); }

std::string Require(const std::string& path) {
    auto bytes = base::ReadFile(path);
    if (!bytes) Fail(base::Format("cannot read {0}", path));
    return *bytes;
}

// Copies every file below `from` into `to`, replacing files of the same name.
void Overlay(const fs::path& from, const fs::path& to) {
    if (!fs::is_directory(from)) Fail(base::Format("no folder {0}", from.string()));
    for (const auto& entry : fs::recursive_directory_iterator(from)) {
        if (!entry.is_regular_file()) continue;
        const fs::path target = to / entry.path().lexically_relative(from);
        fs::create_directories(target.parent_path());
        fs::copy_file(entry.path(), target, fs::copy_options::overwrite_existing);
    }
}

std::string Encrypt(const std::string& assemblyPath, const std::string& key) {
    const std::string plain = Require(assemblyPath);
    auto encrypted = Rovane::Core::CryptoHelper::AesEncrypt(std::string_view(plain), key);
    if (!encrypted) Fail(base::Format("cannot encrypt {0}", assemblyPath));
    return std::string(encrypted->begin(), encrypted->end());
}

// Stages one version's project, packs it and publishes it into `out`;
// returns the packed file names.
std::vector<std::string> BuildVersion(const DemoContentOptions& options, const std::string& work, int version,
                                      const std::string& assembly, const std::string& key, const std::string& out) {
    const fs::path project = base::Format("{0}/project_v{1}", work, version);
    fs::remove_all(project);
    Overlay(fs::path(options.samplesFolder) / "project" / "Assets", project / "Assets");
    if (version > 1) {
        Overlay(fs::path(options.samplesFolder) / "v2" / "Assets", project / "Assets");
        const fs::path noise = project / DemoContent::NOISE_PATH;
        fs::create_directories(noise.parent_path());
        base::WriteFileAtomic(noise.string(), NoiseBytes(DemoContent::NOISE_SIZE, DemoContent::NOISE_SEED));
    }
    const fs::path dll = project / std::string(Rovane::Core::DLLMgr::ENCRYPTED_PATH);
    fs::create_directories(dll.parent_path());
    base::WriteFileAtomic(dll.string(), Encrypt(assembly, key));

    fs::remove_all(out);
    base::CreateDirectories(out);
    assets::BundleBuilder builder;
    builder.hashText = [](std::string_view bytes) { return Rovane::Core::Utility::GetCRC32Hash(bytes); };
    std::vector<std::string> names = builder.Build(project.string(), out).bundles;
    Rovane::Core::Versions::BuildVersions(out, names, version);
    return names;
}

std::vector<VFile> ReadRecords(const std::string& versionFile) {
    auto reader = base::BinaryReader::OpenFile(versionFile);
    reader.ReadInt32();
    return VFile::ReadList(reader);
}

// Replaces the folder `to` by the files `names` of `from`.
void Publish(const std::string& from, const std::vector<std::string>& names, const std::string& to) {
    // Clearing first keeps a file that an earlier build published, but that `names` no longer
    // lists, from lingering.
    fs::remove_all(to);
    base::CreateDirectories(to);
    for (const std::string& name : names) {
        const fs::path target = fs::path(to) / name;
        // A name may contain folders, and copy_file does not make them.
        fs::create_directories(target.parent_path());
        fs::copy_file(fs::path(from) / name, target, fs::copy_options::overwrite_existing);
    }
}

}  // namespace

std::string NoiseBytes(size_t size, uint32_t seed) {
    // The standard fixes mt19937's sequence, so every build makes the same bytes.
    std::mt19937 generator(seed);
    std::string bytes(size, '\0');
    // Each draw gives 32 bits and the shift keeps the top eight: 0xAB123456 becomes the byte 0xAB.
    for (char& byte : bytes) byte = static_cast<char>(generator() >> 24);
    return bytes;
}

std::string LoadOrCreateKey(const std::string& path) {
    if (auto existing = base::ReadFile(path)) {
        std::string key = *existing;
        while (!key.empty() && (key.back() == '\n' || key.back() == '\r')) key.pop_back();
        if (!Rovane::Core::CryptoHelper::IsValidKey(key)) Fail(base::Format("the key in {0} is not usable", path));
        return key;
    }
    static constexpr std::string_view ALPHABET = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
    std::random_device random;
    std::uniform_int_distribution<size_t> pick(0, ALPHABET.size() - 1);
    std::string key;
    for (size_t i = 0; i < KEY_LENGTH; ++i) key += ALPHABET[pick(random)];
    base::CreateDirectories(base::FolderPart(path));
    base::WriteFileAtomic(path, key + "\n");
    ::chmod(path.c_str(), S_IRUSR | S_IWUSR);
    return key;
}

DemoContent BuildDemoContent(const DemoContentOptions& options) {
    DemoContent content;
    const std::string& out = options.outputFolder;
    base::CreateDirectories(out);
    content.key = LoadOrCreateKey(out + "/" + DemoContent::KEY_FILE);

    const std::string work = out + "/work";
    const std::string v1 = work + "/v1";
    const std::string v2 = work + "/v2";
    BuildVersion(options, work, 1, options.assemblyV1, content.key, v1);
    std::vector<std::string> published = BuildVersion(options, work, 2, options.assemblyV2, content.key, v2);

    const std::string res(Rovane::Core::Versions::Dataname);
    const std::string ver(Rovane::Core::Versions::Filename);
    content.shippedFolder = out + "/shipped";
    Publish(v1, {ver, res}, content.shippedFolder);
    content.serverFolder = out + "/server";
    const std::string platform = content.serverFolder + "/DLC" +
                                 (options.platformFolder.empty() ? std::string() : "/" + options.platformFolder);
    fs::remove_all(content.serverFolder);
    published.push_back(ver);
    published.push_back(res);
    Publish(v2, published, platform);
    content.deviceFolder = out + "/device";

    std::map<std::string, std::string> shippedHashes;
    for (const VFile& record : ReadRecords(content.shippedFolder + "/" + ver)) shippedHashes[record.name] = record.hash;
    std::vector<VFile> records = ReadRecords(platform + "/" + ver);
    for (size_t i = 1; i < records.size(); ++i) {
        auto old = shippedHashes.find(records[i].name);
        if (old == shippedHashes.end() || old->second != records[i].hash) content.changed.push_back(records[i].name);
    }
    content.files = records.empty() ? 0 : records.size() - 1;
    return content;
}

}  // namespace app
