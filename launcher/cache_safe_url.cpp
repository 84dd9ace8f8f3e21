#include "launcher/cache_safe_url.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdint>

#include "base/concat.h"
#include "base/utf8.h"

namespace rovane::launcher {
namespace {

std::string_view Separator(const std::string& url) {
    return url.find('?') == std::string::npos ? "?" : "&";
}

// A query value with every byte but letters, digits and "-._~" escaped.
std::string QueryValue(std::string_view text) {
    static constexpr char HEX[] = "0123456789ABCDEF";
    std::string value;
    for (unsigned char c : text) {
        if ((c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '-' ||
            c == '.' || c == '_' || c == '~') {
            value += static_cast<char>(c);
        } else {
            value += '%';
            value += HEX[c >> 4];
            value += HEX[c & 15];
        }
    }
    return value;
}

}  // namespace

bool CacheSafeUrl::IsHttp(const std::string& url) {
    const std::string_view text(url);
    return base::EqualsIgnoreCase(text.substr(0, 7), "http://") ||
           base::EqualsIgnoreCase(text.substr(0, 8), "https://");
}

std::string CacheSafeUrl::ForRecord(const std::string& url, const std::string& hash) {
    if (!IsHttp(url) || hash.empty()) return url;
    return base::Concat(url, Separator(url), "crc=", QueryValue(base::ToLowerAscii(hash)));
}

std::string CacheSafeUrl::Fresh(const std::string& url) {
    if (!IsHttp(url)) return url;
    // The clock can repeat a value or step back; the token still grows.
    static std::atomic<int64_t> last{0};
    const int64_t now = std::chrono::duration_cast<std::chrono::microseconds>(
                            std::chrono::system_clock::now().time_since_epoch())
                            .count();
    int64_t previous = last.load();
    int64_t token = 0;
    do {
        token = std::max(now, previous + 1);
    } while (!last.compare_exchange_weak(previous, token));
    return base::Concat(url, Separator(url), "t=", token);
}

}  // namespace rovane::launcher
