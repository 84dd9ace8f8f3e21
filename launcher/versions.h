// Versions: the process-wide version bookkeeping of the launcher — the
// records of the last version file loaded from the server (_updateData) and
// of the one shipped with the app (_baseData), the data file loaded on the
// device (_disk) and the check mode `verifyBy` — with the operations that read
// version files, decide which files must be downloaded, rebuild the data file
// after a download, and open bundles from a loose file or
// from inside the data file. The publishing tools write both files
// (tools/publish/versions_builder.h).
//
// The state is created on first use and lives as long as the process; Reset()
// puts it back to that first state (tests). Main thread only: the state is
// not guarded.
#pragma once

#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "engine/assets/asset_bundle.h"
#include "formats/vfile.h"
#include "formats/vfile_map.h"
#include "launcher/vdisk.h"
#include "launcher/verify_by.h"

namespace rovane::launcher {

class Versions {
  public:
    static constexpr std::string_view Dataname = "res";
    static constexpr std::string_view Filename = "ver";
    static constexpr std::string_view PUBLISHING_SUFFIX = ".publishing";

    // How an existing file is checked against its record.
    static inline VerifyBy verifyBy = VerifyBy::Hash;

    // The version number of a version file; -1 when there is none (no file,
    // an empty file) or it cannot be read (logged as an exception).
    static int32_t LoadVersion(const std::string& filename);
    // All records of a version file in file order; they replace _updateData
    // (update) or _baseData, and the folders their names need are created
    // beside the file. Missing or damaged files and unsafe names throw.
    static std::vector<formats::VFile> LoadVersions(const std::string& filename, bool update);
    // The same list, shared with the map it fills rather than copied.
    static std::shared_ptr<const std::vector<formats::VFile>> LoadVersionList(const std::string& filename,
                                                                              bool update);
    // True when the file that belongs at `path` must be downloaded.
    static bool IsNew(const std::string& path, int64_t len, std::string_view hash);
    // Loads the data file into the disk; false when there is no such file.
    static bool LoadDisk(const std::string& filename);
    // Rebuilds the data file at `savePath` from the downloaded loose files
    // `newFiles` and the disk's records that the server still lists. Returns
    // the kept records whose bytes were damaged (left out: fetch them again).
    // The records are taken where they lie (the server's list, the disk's
    // index): none is copied. `stagedPathOf(i)`, when given and not empty,
    // is where the content of newFiles[i] lies instead of its loose file
    // (VDisk::Update).
    static std::vector<VDisk::Damage> UpdateDisk(const std::string& savePath,
                                                 std::span<const formats::VFile* const> newFiles,
                                                 const VDisk::StagedPathOf& stagedPathOf = {});
    static std::vector<VDisk::Damage> UpdateDisk(const std::string& savePath,
                                                 const std::vector<formats::VFile>& newFiles);
    // Opens a bundle from the loose file at `url` when it lies beside the data
    // file (or the data file has no record for it), else from inside the data
    // file at its record's offset, else from `url` as given.
    static std::shared_ptr<engine::AssetBundle> LoadBundleFromFile(const std::string& url);
    static std::shared_ptr<engine::BundleLoadOperation> LoadBundleFromFileAsync(const std::string& url);

    static VDisk& Disk();
    static const formats::VFileMap& UpdateData();
    static const formats::VFileMap& BaseData();
    static void Reset();

  private:
    struct State;
    static State& GetState();
    // The data file, offset and region of the bundle for `url`.
    struct BundleSource {
        std::string path;
        uint64_t offset = 0;
        uint64_t regionLength = 0;
    };
    static BundleSource FindBundle(const std::string& url);
};

}  // namespace rovane::launcher
