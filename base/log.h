// The engine log: plain lines at information, warning, error and exception
// level, delivered to every installed sink. Process-wide, as an engine's log
// is; any thread may write (one lock around delivery, so lines never interleave).
// With no sink installed, lines go to standard error.
#pragma once

#include <exception>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

namespace rovane::base {

enum class LogLevel { Info, Warning, Error, Exception };

std::string_view LevelName(LogLevel level);

struct LogEntry {
    LogLevel level;
    std::string text;
};

class LogSink {
  public:
    virtual ~LogSink() = default;
    virtual void Write(const LogEntry& entry) = 0;
};

// Writes each entry as one line to a stdio stream; `tagLevels` prefixes
// warnings and errors with their level so that a reader can tell them apart.
class PlainLineSink : public LogSink {
  public:
    explicit PlainLineSink(std::FILE* stream, bool tagLevels = false)
        : _stream(stream), _tagLevels(tagLevels) {}
    void Write(const LogEntry& entry) override;

  private:
    std::FILE* _stream;
    bool _tagLevels;
};

class Debug {
  public:
    static void Log(std::string_view text);
    static void LogWarning(std::string_view text);
    static void LogError(std::string_view text);
    static void LogException(std::string_view text);
    // A SelfDescribedError (a script's exception, with its call stack) goes
    // through RepeatedExceptions: its repeats are counted and summarised.
    static void LogException(const std::exception& error);
    static void Write(LogLevel level, std::string_view text);

    static void AddSink(std::shared_ptr<LogSink> sink);
    static void RemoveSink(const std::shared_ptr<LogSink>& sink);
};

// Marks an exception whose message already says what it is (a script's
// exception carries its own type, message and call stack).
class SelfDescribedError {
  public:
    virtual ~SelfDescribedError() = default;
};

// The text form of a caught exception: its message. The C++ type that
// carried it is the shell's business, never part of a log line or of what a
// script sees.
std::string ExceptionText(const std::exception& error);

// Captures every log line while alive (for tests). While it is the only sink,
// nothing reaches standard error.
class CapturedLog : public LogSink {
  public:
    CapturedLog();
    ~CapturedLog() override;
    CapturedLog(const CapturedLog&) = delete;
    CapturedLog& operator=(const CapturedLog&) = delete;

    void Write(const LogEntry& entry) override;
    std::vector<LogEntry> Entries() const;
    std::vector<std::string> Lines(LogLevel level) const;
    std::vector<std::string> AllLines() const;
    bool Contains(std::string_view text) const;
    bool Contains(LogLevel level, std::string_view text) const;
    size_t Count(std::string_view text) const;
    void Clear();

  private:
    struct Forwarder;
    mutable std::mutex _mutex;
    std::vector<LogEntry> _entries;
    std::shared_ptr<Forwarder> _forwarder;
};

}  // namespace rovane::base
