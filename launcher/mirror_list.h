// MirrorList: the download servers of one update when the base URL names
// several (separated by commas or blanks), each a root like the single base
// URL ("/" appended when missing). A transfer that fails on one mirror is
// tried next on the following one; a mirror that failed SKIP_AFTER times in a
// row (any transfers, no success between) is skipped for SKIP_SECONDS, while
// another is not. A success clears its count. With one mirror every choice is
// that mirror.
//
// Shared (shared_ptr) by the controller and the download records of one
// update; the clock is a seam (seconds, the engine's real time). Main thread only.
#pragma once

#include <cstddef>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace rovane::launcher {

class MirrorList {
  public:
    using Clock = std::function<double()>;

    static constexpr int SKIP_AFTER = 3;
    static constexpr double SKIP_SECONDS = 60;

    // Throws std::invalid_argument for an empty list.
    MirrorList(std::vector<std::string> baseUrls, Clock clock);

    // The base URLs of `text`, in order, each ending in "/".
    static std::vector<std::string> Split(std::string_view text);

    size_t size() const { return _mirrors.size(); }
    const std::string& BaseUrl(size_t index) const { return _mirrors.at(index).url; }
    // The base URL of `index` followed by `path`.
    std::string Url(size_t index, std::string_view path) const { return BaseUrl(index) + std::string(path); }

    // The mirror a transfer should use when it would use `preferred`: that
    // one, or the first after it that is not skipped; `preferred` when all are.
    size_t Choose(size_t preferred) const;
    // The one after `index`, round the list.
    size_t Next(size_t index) const { return (index + 1) % _mirrors.size(); }
    bool Skipped(size_t index) const;

    void Failed(size_t index);
    void Succeeded(size_t index);

  private:
    struct Mirror {
        std::string url;
        int failures = 0;         // in a row
        double skippedUntil = 0;  // clock time
    };
    std::vector<Mirror> _mirrors;
    Clock _clock;
};

}  // namespace rovane::launcher
