/*
 * Keeps a list of base URLs and picks the one to use next, passing over those that failed
 * repeatedly until their pause runs out. Failed and Succeeded update the state that Skipped reads
 * and Choose only consults it, so the choice is as good as the results callers report.
 */
#include "launcher/mirror_list.h"

#include <stdexcept>

namespace rovane::launcher {

MirrorList::MirrorList(std::vector<std::string> baseUrls, Clock clock) : _clock(std::move(clock)) {
    if (baseUrls.empty()) throw std::invalid_argument("a mirror list needs at least one base URL");
    for (auto& url : baseUrls) _mirrors.push_back({std::move(url)});
}

std::vector<std::string> MirrorList::Split(std::string_view text) {
    std::vector<std::string> urls;
    size_t start = 0;
    while (start < text.size()) {
        // Two separators in a row give an empty piece, which is dropped: "a, b/" becomes "a/" and
        // "b/".
        const size_t end = text.find_first_of(", \t\r\n", start);
        std::string_view piece =
            text.substr(start, end == std::string_view::npos ? std::string_view::npos : end - start);
        if (!piece.empty()) {
            std::string url(piece);
            if (url.back() != '/') url += "/";
            urls.push_back(std::move(url));
        }
        if (end == std::string_view::npos) break;
        start = end + 1;
    }
    return urls;
}

bool MirrorList::Skipped(size_t index) const {
    return _mirrors.size() > 1 && _clock && _clock() < _mirrors.at(index).skippedUntil;
}

size_t MirrorList::Choose(size_t preferred) const {
    // With 3 mirrors a preferred of 5 becomes 2, and the search goes 2, 0, 1.
    preferred %= _mirrors.size();
    for (size_t step = 0; step < _mirrors.size(); ++step) {
        const size_t index = (preferred + step) % _mirrors.size();
        if (!Skipped(index)) return index;
    }
    return preferred;
}

void MirrorList::Failed(size_t index) {
    Mirror& mirror = _mirrors.at(index);
    if (++mirror.failures < SKIP_AFTER || _mirrors.size() < 2) return;
    // The count starts over, so after the pause it takes three new failures to skip the mirror
    // again. A third failure at 100 skips it until 160.
    mirror.failures = 0;
    mirror.skippedUntil = (_clock ? _clock() : 0) + SKIP_SECONDS;
}

void MirrorList::Succeeded(size_t index) {
    Mirror& mirror = _mirrors.at(index);
    mirror.failures = 0;
    mirror.skippedUntil = 0;
}

}  // namespace rovane::launcher
