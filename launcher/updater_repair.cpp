/*
 * Queues damaged records of the data file for another download. They come from a merge that has
 * just met them, or from a look through the data file when the asset loader could not start. Both
 * routes meet in StartRepair, which counts against one shared limit and puts the updater back into
 * its download step.
 */
#include <utility>
#include <vector>

#include "base/concat.h"
#include "base/log.h"
#include "formats/vfile_map.h"
#include "launcher/data_file_repair.h"
#include "launcher/downloader.h"
#include "launcher/updater.h"
#include "launcher/vdisk.h"
#include "launcher/versions.h"

namespace rovane::launcher {

namespace {

using base::Debug;

}  // namespace

void Updater::RepairAtNextCheck(std::vector<formats::VFile> damaged) {
    DataFileRepair::Post(std::move(damaged));
}

// True means that a download runs and the caller must stop there: MergeDownloads then returns
// before it records a statement.
bool Updater::StartRepair(const std::vector<formats::VFile>& damaged) {
    Downloader* downloader = _downloader.Get();
    if (downloader == nullptr || _repairs >= MAX_REPAIRS) return false;
    const formats::VFileMap& server = Versions::UpdateData();
    size_t queued = 0;
    for (const formats::VFile& record : damaged) {
        const formats::VFile* listed = server.find(record.name);
        if (listed == nullptr) continue;
        Debug::LogWarning(base::Concat("Repairing ", record.name, ": it is fetched again"));
        AddDownload(*listed);
        ++queued;
    }
    // Names the server's record does not list cannot be fetched; with only such names, no attempt
    // is used up.
    if (queued == 0) return false;
    ++_repairs;
    OnMessage(REPAIRING_MESSAGE);
    _completing = false;
    _step = Step::Download;
    downloader->StartDownload();
    return true;
}

bool Updater::RepairAtStart() {
    const VDisk& disk = Versions::Disk();
    if (!enableVFS || !disk.Exists() || _repairs >= MAX_REPAIRS) return false;
    const std::vector<formats::VFile> damaged = DataFileRepair::DamagedRecords(disk);
    return !damaged.empty() && StartRepair(damaged);
}

}  // namespace rovane::launcher
