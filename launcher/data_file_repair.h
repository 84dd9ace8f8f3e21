// DataFileRepair: finds the damaged records of the data file, and keeps the
// process-wide list of records that the next update check fetches again
// (posted when the game could not be read from them, taken by the next
// controller that prepares downloads). It counts the repairs this process
// made, so that a disk which keeps damaging what it is given is not repaired
// for ever. Static: the list outlives the controller and its scene. Main
// thread only.
#pragma once

#include <vector>

#include "formats/vfile.h"

namespace rovane::launcher {

class VDisk;

class DataFileRepair {
  public:
    // The records of the loaded data file whose bytes are damaged (each
    // logged); none when it cannot be read (logged as well).
    static std::vector<formats::VFile> DamagedRecords(const VDisk& disk);
    // Posts `damaged` for the next check and counts one repair.
    static void Post(std::vector<formats::VFile> damaged);
    // The posted records, now taken (none when nothing waits).
    static std::vector<formats::VFile> Take();
    // The repairs this process posted.
    static int Made();
};

}  // namespace rovane::launcher
