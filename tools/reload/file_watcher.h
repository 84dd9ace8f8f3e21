// What a live reload asks of the file system: the files that were written,
// created, moved into place or removed below the watched folders since the
// last call. The system's watcher is InotifyWatcher; tests hand in their own.
// One thread at a time.
#pragma once

#include <string>
#include <vector>

namespace rovane::tools {

class FileWatcher {
  public:
    virtual ~FileWatcher() = default;
    // Paths of the files changed since the last call (each once, in the order
    // first seen), as the watched folder's path joined with the file's path
    // below it. Never blocks.
    virtual std::vector<std::string> TakeChanges() = 0;
};

}  // namespace rovane::tools
