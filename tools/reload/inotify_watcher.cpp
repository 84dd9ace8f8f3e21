#include "tools/reload/inotify_watcher.h"

#include <sys/inotify.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <filesystem>
#include <system_error>

namespace rovane::tools {

namespace {

constexpr uint32_t FILE_EVENTS = IN_CLOSE_WRITE | IN_MOVED_TO | IN_DELETE | IN_MOVED_FROM;
constexpr uint32_t FOLDER_EVENTS = FILE_EVENTS | IN_CREATE | IN_DELETE_SELF;

}  // namespace

InotifyWatcher::InotifyWatcher(const std::vector<std::string>& folders) {
    _descriptor = inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
    if (_descriptor < 0) throw std::system_error(errno, std::generic_category(), "inotify");
    for (const std::string& folder : folders) WatchTree(folder);
}

InotifyWatcher::~InotifyWatcher() {
    if (_descriptor >= 0) close(_descriptor);
}

void InotifyWatcher::WatchTree(const std::string& folder) {
    std::error_code error;
    if (!std::filesystem::is_directory(folder, error)) return;
    const int watch = inotify_add_watch(_descriptor, folder.c_str(), FOLDER_EVENTS);
    if (watch < 0) return;
    _folders[watch] = folder;
    for (const auto& entry : std::filesystem::directory_iterator(folder, error)) {
        if (entry.is_directory(error) && !entry.is_symlink(error)) WatchTree(entry.path().string());
    }
}

std::vector<std::string> InotifyWatcher::TakeChanges() {
    std::vector<std::string> changes;
    alignas(inotify_event) char buffer[16 * 1024];
    for (;;) {
        const ssize_t read = ::read(_descriptor, buffer, sizeof buffer);
        if (read <= 0) break;
        for (ssize_t offset = 0; offset < read;) {
            const auto* event = reinterpret_cast<const inotify_event*>(buffer + offset);
            offset += static_cast<ssize_t>(sizeof(inotify_event) + event->len);
            auto folder = _folders.find(event->wd);
            if (folder == _folders.end()) continue;
            if ((event->mask & (IN_IGNORED | IN_DELETE_SELF)) != 0) {
                if ((event->mask & IN_IGNORED) != 0) _folders.erase(folder);
                continue;
            }
            if (event->len == 0) continue;
            const std::string path = folder->second + "/" + event->name;
            if ((event->mask & IN_ISDIR) != 0) {
                // A new folder (or one moved in): its files count from now on.
                if ((event->mask & (IN_CREATE | IN_MOVED_TO)) != 0) WatchTree(path);
                continue;
            }
            if ((event->mask & FILE_EVENTS) == 0) continue;
            if (std::find(changes.begin(), changes.end(), path) == changes.end()) changes.push_back(path);
        }
    }
    return changes;
}

}  // namespace rovane::tools
