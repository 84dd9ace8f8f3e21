// The engine log as the command line shows it, on standard output beside the
// renderer's lines. By default it shows warnings, errors and exceptions
// (tagged with their level) and the framework log's lines (those that start
// with "[Rovane"), each without the call stack that a script's log call
// appends (its closing lines that start with "at "); a message of several
// lines stays whole, and an exception keeps its stack. `verbose` shows every
// line whole. While `hold` is on (a full-screen view owns the terminal) lines
// are kept, Latest() gives the last of them for the view, and Release()
// writes them. A verbose run's plain (Info) lines, several for each piece of
// a download, are not written one system call each: they wait in the
// stream's buffer until Flush() (the app calls it after every frame), a line
// of another level, or FLUSH_INTERVAL after the last flush; every other line
// goes out at once. Installed as a log sink for its lifetime; lines may come
// from any thread (one lock).
#pragma once

#include <chrono>
#include <cstddef>
#include <cstdio>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "base/log.h"

namespace rovane::shell {

class ConsoleLog : public base::LogSink {
  public:
    static constexpr std::chrono::milliseconds FLUSH_INTERVAL{100};

    ConsoleLog(std::FILE* stream, bool verbose, std::chrono::milliseconds flushInterval = FLUSH_INTERVAL);

    void Write(const base::LogEntry& entry) override;
    // Writes what waits in the stream's buffer.
    void Flush();
    void SetHold(bool hold);
    // Writes the lines kept while holding.
    void Release();
    // The last `count` lines kept while holding, oldest first.
    std::vector<std::string> Latest(size_t count) const;

    // The text shown for an entry; absent when the entry is not shown.
    static std::optional<std::string> Shown(const base::LogEntry& entry, bool verbose);
    // `text` without the call stack at its end.
    static std::string WithoutCallStack(const std::string& text);

  private:
    std::FILE* _stream;
    bool _verbose;
    std::chrono::milliseconds _flushInterval;
    mutable std::mutex _mutex;
    bool _hold = false;
    std::vector<std::string> _held;
    std::chrono::steady_clock::time_point _flushed = std::chrono::steady_clock::now();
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

}  // namespace rovane::shell
