/*
 * Filters log entries, tags them with their level and either prints them or keeps them while a
 * hold is on. The choice of text is made without the lock by two static functions, and the lock
 * then guards the hold, the kept lines and the time of the last flush. The scope class connects
 * such a log to the engine's log and writes what is still held when it ends.
 */
#include "shell/console_log.h"

#include <algorithm>
#include <optional>

namespace rovane::shell {

ConsoleLog::ConsoleLog(std::FILE* stream, bool verbose, std::chrono::milliseconds flushInterval)
    : _stream(stream), _verbose(verbose), _flushInterval(flushInterval) {}

std::string ConsoleLog::WithoutCallStack(const std::string& text) {
    // The stack is the run of lines at the end that each start with "at ".
    size_t end = text.size();
    // Cuts one line per turn from the end. "boom\nat A\nat B" has its breaks at 4 and 9, so end
    // goes 14, 9, 4 and "boom" is left. Empty closing lines go too, and the first line stays even
    // if it starts with "at ".
    while (end > 0) {
        const size_t lineStart = text.rfind('\n', end - 1);
        if (lineStart == std::string::npos) break;
        if (text.compare(lineStart + 1, 3, "at ") != 0 && lineStart + 1 != end) break;
        end = lineStart;
    }
    return text.substr(0, end);
}

std::optional<std::string> ConsoleLog::Shown(const base::LogEntry& entry, bool verbose) {
    std::string text = entry.text;
    if (!verbose) {
        const bool framework = text.rfind("[Rovane", 0) == 0;
        if (entry.level == base::LogLevel::Info && !framework) return std::nullopt;
        // An exception keeps its stack: it says where the script failed.
        if (entry.level != base::LogLevel::Exception) text = WithoutCallStack(text);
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

void ConsoleLog::Write(const base::LogEntry& entry) {
    std::optional<std::string> text = Shown(entry, _verbose);
    if (!text) return;
    std::lock_guard lock(_mutex);
    if (_hold) {
        _held.push_back(std::move(*text));
        return;
    }
    std::fprintf(_stream, "%s\n", text->c_str());
    const auto now = std::chrono::steady_clock::now();
    if (!_verbose || entry.level != base::LogLevel::Info || now - _flushed >= _flushInterval) {
        std::fflush(_stream);
        _flushed = now;
    }
}

void ConsoleLog::Flush() {
    std::lock_guard lock(_mutex);
    std::fflush(_stream);
    _flushed = std::chrono::steady_clock::now();
}

std::vector<std::string> ConsoleLog::Latest(size_t count) const {
    std::lock_guard lock(_mutex);
    std::vector<std::string> lines;
    // A multi-line entry counts line by line, latest last.
    for (auto entry = _held.rbegin(); entry != _held.rend() && lines.size() < count; ++entry) {
        std::vector<std::string> parts;
        size_t start = 0;
        // The "<=" gives an empty entry, or one that ends in a line break, its empty last line.
        while (start <= entry->size()) {
            const size_t end = std::min(entry->find('\n', start), entry->size());
            parts.push_back(entry->substr(start, end - start));
            start = end + 1;
        }
        for (auto part = parts.rbegin(); part != parts.rend() && lines.size() < count; ++part)
            lines.push_back(*part);
    }
    // Collected newest first, so the order is turned round here.
    return {lines.rbegin(), lines.rend()};
}

void ConsoleLog::SetHold(bool hold) {
    std::lock_guard lock(_mutex);
    _hold = hold;
}

void ConsoleLog::Release() {
    std::vector<std::string> held;
    {
        // The lines are taken out under the lock and printed without it, so other threads can log
        // meanwhile. The hold itself stays as it was.
        std::lock_guard lock(_mutex);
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
    base::Debug::RemoveSink(_log);
    _log->Release();
}

}  // namespace rovane::shell
