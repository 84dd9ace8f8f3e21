#include "tools/build/demo_content.h"

#include <filesystem>
#include <map>
#include <random>

#include "base/files.h"
#include "base/format.h"
#include "launcher/versions.h"
#include "script/hotfix/dll_mgr.h"
#include "tools/build/content_build.h"
#include "tools/build/sprite_pictures.h"

namespace rovane::tools {

namespace {

namespace fs = std::filesystem;
using formats::VFile;

// Packs one version of the sample project (with the generated sprites;
// version 2 overlays its changes and adds the generated noise table) into
// `out`; returns the packed names.
std::vector<std::string> BuildVersion(const DemoContentOptions& options, const std::string& work, int version,
                                      const std::string& assembly, const std::string& key,
                                      const std::string& out) {
    ContentVersion content;
    content.version = version;
    content.sources.push_back((fs::path(options.samplesFolder) / "project").string());
    for (const auto& [path, bytes] : DemoSprites()) content.generated[path] = bytes;
    if (version > 1) {
        content.sources.push_back((fs::path(options.samplesFolder) / "v2").string());
        content.generated[DemoContent::NOISE_PATH] =
            NoiseBytes(DemoContent::NOISE_SIZE, DemoContent::NOISE_SEED);
    }
    content.generated[std::string(script::DLLMgr::ENCRYPTED_PATH)] = EncryptFile(assembly, key);
    return PackContent(content, base::Format("{0}/project_v{1}", work, version), out);
}

// Replaces the folder `to` by the files `names` of `from`.
void Publish(const std::string& from, const std::vector<std::string>& names, const std::string& to) {
    fs::remove_all(to);
    base::CreateDirectories(to);
    for (const std::string& name : names) {
        const fs::path target = fs::path(to) / name;
        fs::create_directories(target.parent_path());
        fs::copy_file(fs::path(from) / name, target, fs::copy_options::overwrite_existing);
    }
}

}  // namespace

std::string NoiseBytes(size_t size, uint32_t seed) {
    // The standard fixes mt19937's sequence, so every build makes the same bytes.
    std::mt19937 generator(seed);
    std::string bytes(size, '\0');
    for (char& byte : bytes) byte = static_cast<char>(generator() >> 24);
    return bytes;
}

std::map<std::string, std::string> DemoSprites() {
    const std::string folder = DemoContent::SPRITES_FOLDER;
    return {{folder + "Runner.png", SpritePictures::Runner()},
            {folder + "Coin.png", SpritePictures::Coin()},
            {folder + "Goal.png", SpritePictures::Goal()},
            {folder + "Cloud.png", SpritePictures::Cloud()}};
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

    const std::string res(launcher::Versions::Dataname);
    const std::string ver(launcher::Versions::Filename);
    content.shippedFolder = out + "/shipped";
    Publish(v1, {ver, res}, content.shippedFolder);
    content.serverFolder = out + "/server";
    const std::string platform =
        content.serverFolder + "/DLC" +
        (options.platformFolder.empty() ? std::string() : "/" + options.platformFolder);
    fs::remove_all(content.serverFolder);
    published.push_back(ver);
    published.push_back(res);
    Publish(v2, published, platform);
    content.deviceFolder = out + "/device";

    std::map<std::string, std::string> shippedHashes;
    for (const VFile& record : ReadVersionRecords(content.shippedFolder + "/" + ver)) {
        shippedHashes[record.name] = record.hash;
    }
    std::vector<VFile> records = ReadVersionRecords(platform + "/" + ver);
    for (size_t i = 1; i < records.size(); ++i) {
        auto old = shippedHashes.find(records[i].name);
        if (old == shippedHashes.end() || old->second != records[i].hash)
            content.changed.push_back(records[i].name);
    }
    content.files = records.empty() ? 0 : records.size() - 1;
    return content;
}

}  // namespace rovane::tools
