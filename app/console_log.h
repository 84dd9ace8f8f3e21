// The engine log as the command line shows it, on standard output beside the
// renderer's lines. By default it shows warnings, errors and exceptions
// (tagged with their level) and the framework log's lines (those that start
// with "[Rovane"), the first line of each only (a script's log line carries
// its call stack after the first line); `verbose` shows every line whole.
// While `hold` is on (a full-screen view owns the terminal) lines are kept
// and written by Release(). Installed as a log sink for its lifetime; lines
// may come from any thread (one lock).
#pragma once

#include <cstdio>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "base/log.h"

namespace app {

class ConsoleLog : public base::LogSink {
public:
    ConsoleLog(std::FILE* stream, bool verbose);

    void Write(const base::LogEntry& entry) override;
    void SetHold(bool hold);
    // Writes the lines kept while holding.
    void Release();

    // The text shown for an entry; absent when the entry is not shown.
    static std::optional<std::string> Shown(const base::LogEntry& entry, bool verbose);

private:
    std::FILE* _stream;
    bool _verbose;
    std::mutex _mutex;
    bool _hold = false;
    std::vector<std::string> _held;
};

// Installs a ConsoleLog as the log's sink while alive.
class ConsoleLogScope {
public:
    ConsoleLogScope(std::FILE* stream, bool verbose);
    ~ConsoleLogScope();
    ConsoleLogScope(const ConsoleLogScope&) = delete;
    ConsoleLogScope& operator=(const ConsoleLogScope&) = delete;
    ConsoleLog& log() { return *_log; }

private:
    std::shared_ptr<ConsoleLog> _log;
};

}  // namespace app
