// DeltaPublication: the patches of a server folder, kept beside "ver" so
// that devices on one of the last K versions download the differences from
// what they hold instead of whole files. The server folder's layout:
//
//   ver, res, the files         as VersionsBuilder::Build publishes them
//   ver.deltas                  the side file (DeltaIndex) of the current version
//   ver.d/history/<N>.ver       the "ver" of each kept version (current and K earlier)
//   ver.d/bases/<len>-<crc>     an earlier content of a record, by length and CRC
//   ver.d/patches/<name>/<baseLen>-<baseCrc>-<crc>.patch
//
// A base is stored once however many versions or records share it; what no
// kept version lists any more is removed when a version is published.
// Publisher side; nothing on the device calls it. One publication at a time.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "formats/delta_index.h"

namespace rovane::tools {

class DeltaPublication {
  public:
    static constexpr const char* FOLDER = "ver.d";
    static constexpr int DEFAULT_DELTAS = 3;
    // Larger records get no patches: making one holds both contents and
    // the matcher's tables in memory.
    static constexpr int64_t MAX_PATCHED_LENGTH = 128ll << 20;

    struct Options {
        int deltas = DEFAULT_DELTAS;  // K: earlier versions that get patches; 0 none
        std::string key;              // the assembly key: patch its bundle decrypted (empty: as stored)
    };

    // What a device on an earlier version downloads for the current one.
    struct DevicePlan {
        int32_t version = 0;
        int64_t withPatches = 0;
        int64_t withoutPatches = 0;
        size_t files = 0;
        size_t patches = 0;
    };

    // True for the side file and everything in FOLDER (names relative to the
    // server folder, "/" separators): they are not published as records.
    static bool IsDeltaFile(const std::string& name);

    // Keeps the content that `published` publishes now (its "ver" and the
    // files it lists, those whose length and CRC still match) for later
    // patches, in the FOLDER of `keep` (empty: of `published`).
    static void KeepPublished(const std::string& published, const std::string& keep = {});
    // A staged publication (written into an empty folder `stage`, then
    // uploaded): the FOLDER of `from` is copied into `stage` first, so the
    // stage carries the kept versions on. `from` is only read.
    static void SeedStage(const std::string& from, const std::string& stage);
    // The side file and every file of FOLDER in `server`, relative to it (an
    // upload lists them before "res" and "ver").
    static std::vector<std::string> Files(const std::string& server);
    // Writes the side file `index` into `folder`, or removes it when it
    // lists no patches.
    static void WriteIndex(const std::string& folder, const formats::DeltaIndex& index);
    // Makes the patches for the version whose "ver" and files lie in
    // `content`, from the last `options.deltas` versions kept in `server`,
    // into `server`/ver.d/patches, and returns the side file's contents
    // (written by the caller). Throws std::runtime_error.
    static formats::DeltaIndex Make(const std::string& content, const std::string& server,
                                    const Options& options);
    // After the new "ver" is in place in `server`: keeps its content and
    // removes the versions, bases and patches that are no longer needed
    // (with K = 0 the side file and FOLDER go).
    static void Commit(const std::string& server, const Options& options);

    // For each kept earlier version of `server` (newest first), the bytes a
    // device on it downloads with and without the patches of "ver.deltas".
    static std::vector<DevicePlan> Plans(const std::string& server);
};

}  // namespace rovane::tools
