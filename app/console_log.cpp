/*
 * Filters and tags log entries, then prints them or keeps them while a view holds the terminal.
 * Write() and Release() share the kept lines under one mutex, and the scope object ties the sink's
 * registration to its own lifetime.
 */
#include "app/console_log.h"

#include <optional>

namespace app {

ConsoleLog::ConsoleLog(std::FILE* stream, bool verbose) : _stream(stream), _verbose(verbose) {}

// Not verbose, a warning "low\nat X" becomes "warning: low", and an Info entry without the
// framework prefix gives nullopt.
std::optional<std::string> ConsoleLog::Shown(const base::LogEntry& entry, bool verbose) {
    std::string text = entry.text;
    if (!verbose) {
        const bool framework = text.rfind("[Rovane", 0) == 0;
        if (entry.level == base::LogLevel::Info && !framework) return std::nullopt;
        if (const size_t end = text.find('\n'); end != std::string::npos) text.resize(end);
    }
    switch (entry.level) {
        case base::LogLevel::Info:
            return text;
        case base::LogLevel::Warning:
            return "warning: " + text;
        case base::LogLevel::Error:
            return "error: " + text;
        case base::LogLevel::Exception:
            return "exception: " + text;
    }
    return text;
}

// The text is built before locking, which keeps the lock to the hold check and the output.
void ConsoleLog::Write(const base::LogEntry& entry) {
    std::optional<std::string> text = Shown(entry, _verbose);
    if (!text) return;
    std::lock_guard lock(_mutex);
    if (_hold) {
        _held.push_back(std::move(*text));
        return;
    }
    std::fprintf(_stream, "%s\n", text->c_str());
    std::fflush(_stream);
}

void ConsoleLog::SetHold(bool hold) {
    std::lock_guard lock(_mutex);
    _hold = hold;
}

void ConsoleLog::Release() {
    std::vector<std::string> held;
    {
        std::lock_guard lock(_mutex);
        // Swapping empties the list under the lock, so each kept line is written once and printing
        // doesn't block loggers.
        held.swap(_held);
    }
    for (const std::string& line : held) std::fprintf(_stream, "%s\n", line.c_str());
    std::fflush(_stream);
}

ConsoleLogScope::ConsoleLogScope(std::FILE* stream, bool verbose)
    : _log(std::make_shared<ConsoleLog>(stream, verbose)) {
    base::Debug::AddSink(_log);
}

ConsoleLogScope::~ConsoleLogScope() {
    // Unregistered before the final release, which then writes whatever is still held.
    base::Debug::RemoveSink(_log);
    _log->Release();
}

}  // namespace app
