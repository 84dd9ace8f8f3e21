// A published content set, built with the real tools: two versions of a small
// content project packed into engine bundles (with the manifest bundle) and
// published with VersionsBuilder::Build. Version 1 is what the app ships: its folder
// holds only "ver" and "res", and the first record of its "ver" is "res".
// Version 2 is on the server, below `serverFolder` (the folder a download
// server serves): "DLC/<platform>/" holds its "ver", "res" and every file as
// a loose file. Version 2 changes the localisation table, the game assembly
// and the game scene, keeps the other folders and adds a folder of its own.
// Optional filler files (deterministic bytes) make large sets for benchmarks.
//
// Publish() writes everything below the given root and returns where it put
// it; nothing is kept open. Any thread; one publish per root.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "formats/vfile.h"

namespace rovane::tools {
class SigningKey;
}  // namespace rovane::tools

namespace rovane::test_support {

struct PublishOptions {
    // The folder name of the platform on the server (empty: no folder).
    std::string platformFolder = "Android";
    // The encrypted game assembly of each version ("HotUpdateScripts.bytes");
    // empty: a placeholder that is no assembly.
    std::string assemblyV1;
    std::string assemblyV2;
    // Filler files "filler_NNNN.bin" in both versions, with other bytes in
    // version 2, so that every one of them must be downloaded.
    int fillerFiles = 0;
    size_t fillerSize = 0;
    // Version 2 without the manifest bundle (a broken publication).
    bool leaveOutManifest = false;
    // Signs every version with this key (the shipped folder and the server's
    // folder get "ver.sig"), valid until `expires` (seconds since the epoch;
    // 0: a year from now). Null: unsigned, as always.
    const rovane::tools::SigningKey* signingKey = nullptr;
    int64_t expires = 0;
};

struct PublishedContent {
    // The game scene holds a root of this name in both versions, and version
    // 2 adds a child of the second name, so a test can tell which one loaded.
    static constexpr const char* GAME_ROOT = "GameWorld";
    static constexpr const char* V2_MARKER = "SecondEdition";
    // The scene path the launcher is given (found below the scene search path).
    static constexpr const char* GAME_SCENE = "Game.scene";

    std::string shippedFolder;              // the app's shipped files: ver and res of version 1
    std::string v1Folder;                   // version 1 as built: its loose files beside its ver and res
    std::string serverFolder;               // the folder to serve; the base URL is its "/DLC/"
    std::string platformFolder;             // where version 2 lies: serverFolder + "/DLC/" + platform
    std::vector<formats::VFile> shipped;    // records of version 1's "ver"
    std::vector<formats::VFile> published;  // records of version 2's "ver"
    // Version 2's file names (records 1..N-1) whose content differs from
    // version 1 or that version 1 does not have.
    std::vector<std::string> changed;
    // Records 1..N-1 of version 2: every packed file.
    std::vector<std::string> files;

    // The base URL for a server at `serverUrl` ("http://127.0.0.1:port/").
    static std::string BaseUrl(const std::string& serverUrl) { return serverUrl + "DLC/"; }
};

PublishedContent Publish(const std::string& root, const PublishOptions& options = {});

// Publishes version `version` (3 or more: like version 2, with a scene child
// "Edition<version>" and other phrases; the game assembly is
// `options.assemblyV2`) on the server in place of what it published, and
// updates `content` (published, changed, files).
void PublishVersion(PublishedContent& content, const std::string& root, int version,
                    const PublishOptions& options = {});

// The scene child that version `version` (3 or more) adds.
std::string EditionMarker(int version);

// The bytes of the packed file `name` as version 2 publishes it.
std::string PublishedBytes(const PublishedContent& content, const std::string& name);

}  // namespace rovane::test_support
