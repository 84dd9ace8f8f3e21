/*
 * Loads the window view's shared library on demand and turns the outcome of its C entry into a
 * view or an exception. OpenWindowView builds the path, LoadEntry resolves it to a function
 * pointer, and the entry answers with a status plus two out-parameters, which are mapped back to
 * exceptions on this side.
 */
#include "engine/ui/window_view.h"

#include <dlfcn.h>

#include <filesystem>
#include <mutex>
#include <stdexcept>

#include "base/format.h"
#include "engine/ui/window_view_module.h"

namespace rovane::engine {
namespace {

std::string ExecutableFolder() {
    std::error_code error;
    const auto executable = std::filesystem::read_symlink("/proc/self/exe", error);
    // When the link cannot be read, "." still puts a slash in the joined path, so dlopen opens
    // that file relative to the current directory instead of searching the library directories.
    return error ? std::string(".") : executable.parent_path().string();
}

// The module's entry, looked up once per module file; the module is never
// closed (the views it made and their code must outlive any caller).
WindowViewEntry LoadEntry(const std::string& path) {
    static std::mutex mutex;
    static std::string loadedPath;
    static WindowViewEntry loadedEntry = nullptr;
    std::lock_guard lock(mutex);
    if (loadedEntry != nullptr && loadedPath == path) return loadedEntry;
    void* module = ::dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (module == nullptr) {
        // The loader's reason starts with the file's path.
        const char* why = ::dlerror();
        throw std::runtime_error(base::Format("the window view cannot be loaded: {0}",
                                              why != nullptr ? std::string(why) : path + ": not loadable"));
    }
    auto entry = reinterpret_cast<WindowViewEntry>(::dlsym(module, WINDOW_VIEW_ENTRY));
    if (entry == nullptr) {
        throw std::runtime_error(
            base::Format("{0} has no {1}: it is not the window view's module", path, WINDOW_VIEW_ENTRY));
    }
    // Stored only after both lookups succeeded, so a failed attempt is retried on the next call.
    // One path is remembered: opening A, B, then A runs dlopen on A again.
    loadedPath = path;
    loadedEntry = entry;
    return entry;
}

}  // namespace

std::unique_ptr<WindowView> OpenWindowView(WindowRendererOptions options, const std::string& folder) {
    const std::string path =
        (std::filesystem::path(folder.empty() ? ExecutableFolder() : folder) / WINDOW_VIEW_MODULE).string();
    WindowViewEntry entry = LoadEntry(path);
    std::unique_ptr<WindowView> view;
    std::string error;
    switch (entry(&options, &view, &error)) {
        case WindowViewOpened::Yes:
            return view;
        case WindowViewOpened::NoDisplay:
            throw NoDisplayError(error);
        case WindowViewOpened::Failed:
            break;
    }
    throw std::runtime_error(error);
}

}  // namespace rovane::engine
