#include "tools/publish/versions_builder.h"

#include <cerrno>
#include <cstdio>
#include <system_error>

#include "base/files.h"
#include "base/format.h"
#include "base/utf8.h"
#include "formats/record_paths.h"
#include "formats/utility.h"
#include "formats/version_file.h"
#include "launcher/vdisk.h"
#include "launcher/versions.h"

namespace rovane::tools {

void VersionsBuilder::Build(const std::string& outputPath, const std::vector<std::string>& bundles,
                            int32_t version) {
    std::string verPath = formats::detail::JoinRecordPath(outputPath, launcher::Versions::Filename);
    std::string resPath = formats::detail::JoinRecordPath(outputPath, launcher::Versions::Dataname);
    // Everything that can be refused is checked before the published files
    // change: a live server folder keeps its "ver" and "res" until both new
    // ones are complete beside them.
    for (const auto& bundle : bundles) {
        formats::detail::CheckRecordName(bundle, verPath);
        if (!base::IsValidUtf8(bundle))
            throw base::InvalidDataError(
                base::Format("Refused the file name '{0}' in '{1}': it is not UTF-8.",
                             base::SanitizeUtf8(bundle), outputPath));
    }
    launcher::VDisk disk;
    for (const auto& bundle : bundles) {
        std::string path = formats::detail::JoinRecordPath(outputPath, bundle);
        auto length = base::FileLength(path);
        if (!length || !base::FileExists(path))
            throw std::system_error(ENOENT, std::generic_category(),
                                    base::Format("Could not find file '{0}'", path));
        disk.AddFile(bundle, *length, formats::Utility::GetFileCRC32Hash(path));
    }

    const std::string resNew = resPath + std::string(launcher::Versions::PUBLISHING_SUFFIX);
    const std::string verNew = verPath + std::string(launcher::Versions::PUBLISHING_SUFFIX);
    try {
        disk.name = resNew;
        disk.Save();

        formats::VersionFile ver;
        ver.version = version;
        formats::VFile data;
        data.name = std::string(launcher::Versions::Dataname);
        data.len = base::FileLength(resNew).value_or(0);
        data.hash = formats::Utility::GetFileCRC32Hash(resNew);
        ver.files.push_back(std::move(data));
        ver.files.insert(ver.files.end(), disk.files.begin(), disk.files.end());
        ver.WriteFile(verNew);

        // The data file first: a reader of the old "ver" meanwhile finds a
        // "res" that fails its check and fetches again, never a stale pair.
        if (std::rename(resNew.c_str(), resPath.c_str()) != 0)
            throw std::system_error(errno, std::generic_category(),
                                    base::Format("Could not replace '{0}'", resPath));
        if (std::rename(verNew.c_str(), verPath.c_str()) != 0)
            throw std::system_error(errno, std::generic_category(),
                                    base::Format("Could not replace '{0}'", verPath));
    } catch (...) {
        base::RemoveAll(resNew);
        base::RemoveAll(verNew);
        throw;
    }
    base::SyncFileAndFolder(verPath);
}

}  // namespace rovane::tools
