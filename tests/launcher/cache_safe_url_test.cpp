/*
 * Checks the URLs that keep caches from serving stale files: a record's URL carries its hash, a
 * fresh URL carries a value that differs on each call, and local file URLs get neither.
 */
#include "launcher/cache_safe_url.h"

#include <gtest/gtest.h>

#include <set>
#include <string>

namespace rovane::launcher {

namespace {

using launcher::CacheSafeUrl;

TEST(CacheSafeUrlTest, ARecordCarriesItsHashInLowerCase) {
    EXPECT_EQ(CacheSafeUrl::ForRecord("http://cdn.example/DLC/Android/a.bundle", "0F8FE9D7"),
              "http://cdn.example/DLC/Android/a.bundle?crc=0f8fe9d7");
    // A URL that already has a query gets the hash joined with "&" instead of a second "?".
    EXPECT_EQ(CacheSafeUrl::ForRecord("https://cdn.example/a?x=1", "abc"),
              "https://cdn.example/a?x=1&crc=abc");
    // A hash that is no plain text is escaped, never breaks the query.
    EXPECT_EQ(CacheSafeUrl::ForRecord("http://h/a", "a b&c"), "http://h/a?crc=a%20b%26c");
}

TEST(CacheSafeUrlTest, LocalFilesStayAsTheyAre) {
    EXPECT_EQ(CacheSafeUrl::ForRecord("file:///data/app/res", "0f8fe9d7"), "file:///data/app/res");
    EXPECT_EQ(CacheSafeUrl::Fresh("file:///data/app/ver"), "file:///data/app/ver");
}

TEST(CacheSafeUrlTest, EveryFreshUrlIsUnique) {
    std::set<std::string> seen;
    // A thousand calls in a tight loop can fall within the same clock tick, so a coarse time alone
    // would repeat.
    for (int i = 0; i < 1000; ++i) {
        const std::string url = CacheSafeUrl::Fresh("http://h/DLC/Android/ver");
        ASSERT_EQ(url.rfind("http://h/DLC/Android/ver?t=", 0), 0u) << url;
        EXPECT_TRUE(seen.insert(url).second) << url;
    }
}

}  // namespace

}  // namespace rovane::launcher
