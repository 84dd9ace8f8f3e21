// The file watcher on Linux's inotify: watches each given folder and every
// folder below it (folders made later are watched as they appear) for files
// written and closed, moved in, or removed. The descriptor is non-blocking and
// closed with the watcher. One thread at a time.
#pragma once

#include <string>
#include <unordered_map>
#include <vector>

#include "tools/reload/file_watcher.h"

namespace rovane::tools {

class InotifyWatcher : public FileWatcher {
  public:
    // Folders that do not exist are skipped. std::system_error when inotify
    // cannot be had.
    explicit InotifyWatcher(const std::vector<std::string>& folders);
    ~InotifyWatcher() override;
    InotifyWatcher(const InotifyWatcher&) = delete;
    InotifyWatcher& operator=(const InotifyWatcher&) = delete;

    std::vector<std::string> TakeChanges() override;

  private:
    void WatchTree(const std::string& folder);
    int _descriptor = -1;
    std::unordered_map<int, std::string> _folders;  // by watch descriptor
};

}  // namespace rovane::tools
