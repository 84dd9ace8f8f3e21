// Keeps a script that fails the same way in every frame from flooding the
// log: the first report of an exception text (a script exception's text holds
// its type, message and call stack, so the same text is the same exception at
// the same place) is written in full; repeats are counted, and about once per
// INTERVAL a summary line gives their number and the exception's first line.
// An exception not seen for INTERVAL is written in full again. The clock is a
// seam (the engine gives it its own; tests a manual one). Any thread.
#pragma once

#include <functional>
#include <map>
#include <mutex>
#include <string>
#include <string_view>

namespace rovane::base {

class RepeatedExceptions {
  public:
    static constexpr double INTERVAL = 1.0;  // seconds

    using Clock = std::function<double()>;
    // Writes one line at exception level.
    using Writer = std::function<void(std::string_view)>;

    RepeatedExceptions(Clock clock, Writer writer);

    // Writes `text`, or counts it as a repeat; writes the summaries that are due.
    void Report(std::string_view text);
    // Writes the summaries of every repeat counted so far.
    void Flush();

    // The process-wide filter of Debug::LogException; SetClock(null) restores
    // the steady clock.
    static RepeatedExceptions& Global();
    void SetClock(Clock clock);

  private:
    struct Seen {
        double since = 0;  // the full report or the latest summary
        long repeats = 0;  // counted since then
    };
    void Summarise(const std::string& text, Seen& seen, double now);
    double Now() const;

    mutable std::mutex _mutex;
    Clock _clock;
    Writer _writer;
    std::map<std::string, Seen, std::less<>> _seen;
};

}  // namespace rovane::base
