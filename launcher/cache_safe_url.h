// CacheSafeUrl: the forms in which the launcher asks a download server for
// its files, so that no cache keyed by the URL (a CDN, a proxy, an
// operator's cache) can answer with bytes of another publication:
// - a record's file carries its content hash: NAME?crc=HASH (the record's
//   CRC-32 text in lower case), so a changed file is a new URL while an
//   unchanged one stays cacheable;
// - "ver" and "ver.sig" carry a query that no other request has,
//   ver?t=MICROSECONDS (microseconds since the Unix epoch, increasing within
//   the process), and are sent with "Cache-Control: no-cache".
// Servers that ignore the query (static file servers do) serve the file as
// ever. URLs that are no http(s) URL (file:// for the shipped files) stay as
// they are. Any thread.
#pragma once

#include <string>

namespace rovane::launcher {

struct CacheSafeUrl {
    static constexpr const char* NO_CACHE = "no-cache";

    // The URL of a record's file with the record's content hash.
    static std::string ForRecord(const std::string& url, const std::string& hash);
    // The URL with a query unique to this request.
    static std::string Fresh(const std::string& url);
    // An http:// or https:// URL.
    static bool IsHttp(const std::string& url);
};

}  // namespace rovane::launcher
