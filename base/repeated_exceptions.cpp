/*
 * Filters repeated exception texts by remembering when each was last written and how many repeats
 * followed. Report first settles the other remembered texts, then writes or counts its own. No
 * timer runs here, so a due summary waits for the next Report, of whichever text, or for Flush.
 */
#include "base/repeated_exceptions.h"

#include <chrono>
#include <utility>

#include "base/format.h"
#include "base/log.h"

namespace rovane::base {

namespace {

double SteadySeconds() {
    return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

std::string_view FirstLine(std::string_view text) {
    return text.substr(0, text.find('\n'));
}

}  // namespace

RepeatedExceptions::RepeatedExceptions(Clock clock, Writer writer)
    : _clock(std::move(clock)), _writer(std::move(writer)) {}

RepeatedExceptions& RepeatedExceptions::Global() {
    // The empty clock selects the steady one in Now. The writer calls Debug::Write rather than
    // LogException, so a line can't re-enter the filter.
    static RepeatedExceptions global({},
                                     [](std::string_view line) { Debug::Write(LogLevel::Exception, line); });
    return global;
}

void RepeatedExceptions::SetClock(Clock clock) {
    std::lock_guard lock(_mutex);
    _clock = std::move(clock);
}

double RepeatedExceptions::Now() const {
    return _clock ? _clock() : SteadySeconds();
}

void RepeatedExceptions::Summarise(const std::string& text, Seen& seen, double now) {
    _writer(Format("(the exception was thrown {0} more times in {1:f1} s: {2})", seen.repeats,
                   now - seen.since, FirstLine(text)));
    seen.since = now;
    seen.repeats = 0;
}

// The writer runs under the lock, so that a summary never overtakes the
// report it counts.
void RepeatedExceptions::Report(std::string_view text) {
    std::lock_guard lock(_mutex);
    const double now = Now();
    for (auto it = _seen.begin(); it != _seen.end();) {
        Seen& seen = it->second;
        // The reported text is left for the code below, so that its summary includes this very
        // report.
        if (now - seen.since < INTERVAL || it->first == text) {
            ++it;
        } else if (seen.repeats > 0) {
            Summarise(it->first, seen, now);
            ++it;
        } else {
            it = _seen.erase(it);  // quiet for a while: written in full next time
        }
    }
    auto found = _seen.find(text);
    if (found == _seen.end()) {
        _seen.emplace(std::string(text), Seen{now, 0});
        _writer(text);
        return;
    }
    Seen& seen = found->second;
    if (now - seen.since >= INTERVAL && seen.repeats == 0) {
        seen.since = now;
        _writer(text);
        return;
    }
    ++seen.repeats;
    // Reports of one text at 0.0, 0.3, 0.6 and 1.2 s give the full text, two counted repeats, then
    // a summary of 3 in 1.2 s. The next one, at 2.5 s, is written in full.
    if (now - seen.since >= INTERVAL) Summarise(found->first, seen, now);
}

void RepeatedExceptions::Flush() {
    std::lock_guard lock(_mutex);
    const double now = Now();
    for (auto& [text, seen] : _seen) {
        if (seen.repeats > 0) Summarise(text, seen, now);
    }
    // Forgetting the texts makes the next report of each a full one.
    _seen.clear();
}

}  // namespace rovane::base
