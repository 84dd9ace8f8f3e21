// The demo's content, built from the sample sources with the real tools:
// version 1 is the sample project with the sample game assembly and the
// game's sprites (PNG pictures drawn by code, DemoSprites()), shipped
// inside the app (its folder holds "ver" and "res" only, and the first record
// of "ver" is "res"); version 2 adds the sample's changes and new files, the
// second game assembly and a generated data asset (NOISE_PATH: a noise table
// of NOISE_SIZE bytes made from NOISE_SEED, large enough for the download to
// take a visible while, with nothing binary in the sources), and lies on the
// server below "<server>/DLC/<platform>/" as loose files with its "ver" and
// "res". The assemblies are encrypted with a key kept in `<out>/hotfix.key`,
// made at the first build (random, readable by the owner only) and never
// printed.
//
// The build is deterministic: the same sources and assemblies give the same
// bytes, so a device brought up to date by one demo run is still current
// after the next build. Any thread; one build per output folder at a time.
#pragma once

#include <cstddef>
#include <cstdint>
#include <map>
#include <string>
#include <vector>

namespace rovane::tools {

struct DemoContentOptions {
    std::string samplesFolder;  // holds project/ and v2/
    std::string assemblyV1;     // plain game assemblies
    std::string assemblyV2;
    std::string outputFolder;
    // The server's folder of the platform (empty: the files lie in DLC/ itself).
    std::string platformFolder;
};

struct DemoContent {
    static constexpr const char* KEY_FILE = "hotfix.key";
    // Version 2's generated asset, inside the content project.
    static constexpr const char* NOISE_PATH = "Assets/HotUpdateResources/Other/Noise.bytes";
    static constexpr size_t NOISE_SIZE = 3 * 512 * 1024;
    static constexpr uint32_t NOISE_SEED = 7888;
    // Where the generated sprites lie in the content project (both versions).
    static constexpr const char* SPRITES_FOLDER = "Assets/HotUpdateResources/Sprites/";

    std::string shippedFolder;  // <out>/shipped
    std::string serverFolder;   // <out>/server, served as the site's root
    std::string deviceFolder;   // <out>/device, the persistent data folder
    std::string key;            // the assembly key text (not to be printed)
    // Version 2's files that version 1 does not have or has with other bytes.
    std::vector<std::string> changed;
    size_t files = 0;  // version 2's packed files
};

// Throws std::runtime_error naming what is missing or failed.
DemoContent BuildDemoContent(const DemoContentOptions& options);

// The sample game's sprites: content path to PNG bytes, the same every call.
std::map<std::string, std::string> DemoSprites();

// The generated asset's bytes: the same for the same size and seed.
std::string NoiseBytes(size_t size, uint32_t seed);

}  // namespace rovane::tools
