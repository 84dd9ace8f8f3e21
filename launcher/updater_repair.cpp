#include "launcher/updater.h"

#include <utility>
#include <vector>

#include "base/concat.h"
#include "base/log.h"
#include "launcher/data_file_repair.h"
#include "launcher/downloader.h"
#include "launcher/vdisk.h"
#include "formats/vfile_map.h"
#include "launcher/versions.h"

namespace Rovane::Core {

namespace {

using base::Debug;

}  // namespace

void Updater::RepairAtNextCheck(std::vector<VFile> damaged) {
    DataFileRepair::Post(std::move(damaged));
}

bool Updater::StartRepair(const std::vector<VFile>& damaged) {
    Downloader* downloader = _downloader.Get();
    if (downloader == nullptr || _repairs >= MAX_REPAIRS) return false;
    const VFileMap& server = Versions::UpdateData();
    size_t queued = 0;
    for (const VFile& record : damaged) {
        const VFile* listed = server.find(record.name);
        if (listed == nullptr) continue;
        Debug::LogWarning(base::Concat("Repairing ", record.name, ": it is fetched again"));
        AddDownload(*listed);
        ++queued;
    }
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
    const std::vector<VFile> damaged = DataFileRepair::DamagedRecords(disk);
    return !damaged.empty() && StartRepair(damaged);
}

}  // namespace Rovane::Core
