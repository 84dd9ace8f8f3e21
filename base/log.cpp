/*
 * Delivers log entries to the installed sinks, or to a tagged standard error sink while there are
 * none. Log lines meet in Debug::Write, which holds one process-wide mutex during delivery; script
 * exceptions first pass through RepeatedExceptions, which writes back through the same function.
 * CapturedLog joins the sink list through a forwarder and keeps its entries under a mutex of its
 * own.
 */
#include "base/log.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>

#include "base/repeated_exceptions.h"

namespace rovane::base {
namespace {

struct LogState {
    std::mutex mutex;
    std::vector<std::shared_ptr<LogSink>> sinks;
    PlainLineSink fallback{stderr, true};
};

LogState& State() {
    // Built on the first call, which the language makes thread-safe, so logging works from other
    // static initialisers too.
    static LogState state;
    return state;
}

}  // namespace

std::string_view LevelName(LogLevel level) {
    switch (level) {
        case LogLevel::Info:
            return "info";
        case LogLevel::Warning:
            return "warning";
        case LogLevel::Error:
            return "error";
        case LogLevel::Exception:
            return "exception";
    }
    // Reached only for a value outside the enumerators, which a cast can produce.
    return "info";
}

void PlainLineSink::Write(const LogEntry& entry) {
    if (_tagLevels && entry.level != LogLevel::Info) {
        // %s needs a terminated string, which a string_view doesn't promise, hence the copy.
        std::fprintf(_stream, "%s: %s\n", std::string(LevelName(entry.level)).c_str(), entry.text.c_str());
    } else {
        std::fprintf(_stream, "%s\n", entry.text.c_str());
    }
    std::fflush(_stream);
}

void Debug::Write(LogLevel level, std::string_view text) {
    LogEntry entry{level, std::string(text)};
    auto& state = State();
    // The mutex is not recursive and stays held while the sinks run, so a sink's Write must not
    // log or change the sink list: it would block on itself.
    std::lock_guard lock(state.mutex);
    if (state.sinks.empty()) {
        state.fallback.Write(entry);
        return;
    }
    for (auto& sink : state.sinks) sink->Write(entry);
}

void Debug::Log(std::string_view text) {
    Write(LogLevel::Info, text);
}
void Debug::LogWarning(std::string_view text) {
    Write(LogLevel::Warning, text);
}
void Debug::LogError(std::string_view text) {
    Write(LogLevel::Error, text);
}
void Debug::LogException(std::string_view text) {
    Write(LogLevel::Exception, text);
}
void Debug::LogException(const std::exception& error) {
    // A script's exception carries its place (the call stack): repeats of it
    // are counted rather than written again.
    if (dynamic_cast<const SelfDescribedError*>(&error) != nullptr) {
        RepeatedExceptions::Global().Report(ExceptionText(error));
        return;
    }
    Write(LogLevel::Exception, ExceptionText(error));
}

void Debug::AddSink(std::shared_ptr<LogSink> sink) {
    auto& state = State();
    std::lock_guard lock(state.mutex);
    // A sink added twice receives each entry twice; RemoveSink drops all its copies at once.
    state.sinks.push_back(std::move(sink));
}

void Debug::RemoveSink(const std::shared_ptr<LogSink>& sink) {
    auto& state = State();
    std::lock_guard lock(state.mutex);
    std::erase(state.sinks, sink);
}

std::string ExceptionText(const std::exception& error) {
    return error.what();
}

// The capture registers a small forwarder rather than itself so that the sink
// list never holds a pointer to an object being destroyed.
struct CapturedLog::Forwarder : LogSink {
    explicit Forwarder(CapturedLog* owner) : owner(owner) {}
    void Write(const LogEntry& entry) override { owner->Write(entry); }
    // Not owned. It stays valid because the owner's destructor unregisters the forwarder first.
    CapturedLog* owner;
};

CapturedLog::CapturedLog() : _forwarder(std::make_shared<Forwarder>(this)) {
    // Registration comes last, since another thread may deliver an entry as soon as the forwarder
    // is in the list.
    Debug::AddSink(_forwarder);
}

CapturedLog::~CapturedLog() {
    // RemoveSink waits for the log mutex, so a delivery in progress finishes before the entries
    // are destroyed and none starts afterwards.
    Debug::RemoveSink(_forwarder);
}

void CapturedLog::Write(const LogEntry& entry) {
    std::lock_guard lock(_mutex);
    _entries.push_back(entry);
}

std::vector<LogEntry> CapturedLog::Entries() const {
    std::lock_guard lock(_mutex);
    return _entries;
}

std::vector<std::string> CapturedLog::Lines(LogLevel level) const {
    std::lock_guard lock(_mutex);
    std::vector<std::string> lines;
    for (auto& entry : _entries)
        if (entry.level == level) lines.push_back(entry.text);
    return lines;
}

std::vector<std::string> CapturedLog::AllLines() const {
    std::lock_guard lock(_mutex);
    std::vector<std::string> lines;
    for (auto& entry : _entries) lines.push_back(entry.text);
    return lines;
}

bool CapturedLog::Contains(std::string_view text) const {
    // Takes no lock here because Count takes it, and locking twice would deadlock.
    return Count(text) > 0;
}

bool CapturedLog::Contains(LogLevel level, std::string_view text) const {
    std::lock_guard lock(_mutex);
    return std::any_of(_entries.begin(), _entries.end(),
                       [&](const LogEntry& e) { return e.level == level && e.text == text; });
}

// Compares whole texts, not parts: an entry "disk full" is not counted for "disk".
size_t CapturedLog::Count(std::string_view text) const {
    std::lock_guard lock(_mutex);
    return static_cast<size_t>(
        std::count_if(_entries.begin(), _entries.end(), [&](const LogEntry& e) { return e.text == text; }));
}

void CapturedLog::Clear() {
    std::lock_guard lock(_mutex);
    _entries.clear();
}

}  // namespace rovane::base
