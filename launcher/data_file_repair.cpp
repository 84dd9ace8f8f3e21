/*
 * Turns the damage that VDisk::CheckRecords() reports into a plain list of records, and parks one
 * such list in a function-local static between Post() and Take().
 */
#include "launcher/data_file_repair.h"

#include <exception>
#include <utility>

#include "base/concat.h"
#include "base/log.h"
#include "launcher/vdisk.h"

namespace rovane::launcher {

namespace {

struct PendingRepair {
    std::vector<formats::VFile> damaged;
    int made = 0;
};

PendingRepair& Pending() {
    static PendingRepair pending;
    return pending;
}

}  // namespace

std::vector<formats::VFile> DataFileRepair::DamagedRecords(const VDisk& disk) {
    using base::Debug;
    std::vector<formats::VFile> damaged;
    try {
        for (auto& damage : disk.CheckRecords()) {
            Debug::LogWarning(base::Concat("The record '", damage.record.name, "' of ", disk.name,
                                           " is damaged (", damage.why, ")"));
            damaged.push_back(std::move(damage.record));
        }
    } catch (const std::exception& exception) {
        Debug::LogException(exception);
        // Records gathered before the throw are dropped, so an empty result means either no damage
        // or a check that failed.
        damaged.clear();
    }
    return damaged;
}

void DataFileRepair::Post(std::vector<formats::VFile> damaged) {
    PendingRepair& pending = Pending();
    ++pending.made;
    // Replaces a list nobody took: two posts without a Take() leave only the second list, yet
    // Made() returns 2.
    pending.damaged = std::move(damaged);
}

std::vector<formats::VFile> DataFileRepair::Take() {
    return std::exchange(Pending().damaged, {});
}

int DataFileRepair::Made() {
    return Pending().made;
}

}  // namespace rovane::launcher
