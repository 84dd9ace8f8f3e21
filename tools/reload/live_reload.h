// `rovane run --project DIR --watch`: while the game plays, a C# source saved
// below the project's scripts folder is compiled again with the project's
// settings (as `rovane build` compiles, into Build/watch/, on a helper thread
// so the game goes on meanwhile) and loaded without a restart
// (script/hotfix/script_reload.h); a text asset saved below Assets/ is read from its
// file from its next load on. A compile error is shown with its file and line
// and the game keeps running the last good code. Nothing published is touched:
// not the key, not Build/v<N>/, not the server's folder. Changes that arrive
// before the game has started wait for it. Main thread (Poll, once a frame).
#pragma once

#include <chrono>
#include <functional>
#include <future>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "tools/build/project_file.h"
#include "tools/build/script_compiler.h"
#include "tools/reload/file_watcher.h"

namespace rovane::tools {

class LiveReload {
  public:
    struct Options {
        ProjectFile project;
        // Null: an InotifyWatcher on the scripts and assets folders.
        std::unique_ptr<FileWatcher> watcher;
        std::string compiler = "mcs";
        // Lines for the console: progress, and failures (compile errors).
        std::function<void(const std::string&)> say;
        std::function<void(const std::string&)> warn;
        // A changed source is compiled once no further change came for this long
        // (editors save in several steps).
        std::chrono::milliseconds settle{30};
    };

    explicit LiveReload(Options options);
    ~LiveReload();
    LiveReload(const LiveReload&) = delete;
    LiveReload& operator=(const LiveReload&) = delete;

    // Takes the watcher's changes, starts a compile when sources changed,
    // and loads the result of a finished one. `gameStarted`: the game's first
    // load is done, so there is something to replace.
    void Poll(bool gameStarted);

    // Reloads done so far (the compile errors not counted).
    int reloads() const { return _reloads; }

  private:
    struct Compiled {
        std::optional<ScriptBuild> build;
        std::string failure;
        std::vector<std::string> diagnostics;
        double seconds = 0;
    };
    void Load(Compiled& compiled);

    Options _options;
    std::string _projectFolder;  // absolute
    std::string _scriptsFolder;  // absolute
    ScriptCompileOptions _compile;
    bool _pending = false;
    std::chrono::steady_clock::time_point _lastChange;
    std::future<Compiled> _compiling;
    int _reloads = 0;
};

}  // namespace rovane::tools
