#include "launcher/mirror_list.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace rovane::launcher {

namespace {

using launcher::MirrorList;

TEST(MirrorListTest, SplitsAListOfBaseUrls) {
    struct Case {
        const char* text;
        std::vector<std::string> urls;
    };
    const Case cases[] = {
        {"http://a/DLC/", {"http://a/DLC/"}},
        {"http://a/DLC", {"http://a/DLC/"}},
        {"http://a/DLC/,http://b/DLC/", {"http://a/DLC/", "http://b/DLC/"}},
        {" http://a/x , http://b/y\nhttp://c/z/ ", {"http://a/x/", "http://b/y/", "http://c/z/"}},
        {"http://a/,,http://b/", {"http://a/", "http://b/"}},
        {"", {}},
    };
    for (const Case& c : cases) EXPECT_EQ(MirrorList::Split(c.text), c.urls) << c.text;
}

TEST(MirrorListTest, AMirrorThatKeepsFailingIsSkippedForAWhile) {
    double now = 100;
    MirrorList mirrors({"http://a/", "http://b/", "http://c/"}, [&] { return now; });
    EXPECT_EQ(mirrors.Url(1, "Android/ver"), "http://b/Android/ver");
    EXPECT_EQ(mirrors.Choose(0), 0u);
    EXPECT_EQ(mirrors.Next(2), 0u);
    // Failures below the limit move nothing; a success between them starts the count over.
    mirrors.Failed(0);
    mirrors.Failed(0);
    mirrors.Succeeded(0);
    mirrors.Failed(0);
    mirrors.Failed(0);
    EXPECT_FALSE(mirrors.Skipped(0));
    mirrors.Failed(0);
    EXPECT_TRUE(mirrors.Skipped(0));
    EXPECT_EQ(mirrors.Choose(0), 1u);
    EXPECT_EQ(mirrors.Choose(2), 2u);
    // Mirror 0 was skipped at 100; mirrors 1 and 2 follow at 110, so their skips end ten seconds
    // later.
    now += 10;
    for (int i = 0; i < MirrorList::SKIP_AFTER; ++i) mirrors.Failed(1);
    EXPECT_EQ(mirrors.Choose(0), 2u);
    for (int i = 0; i < MirrorList::SKIP_AFTER; ++i) mirrors.Failed(2);
    // All skipped: the one asked for.
    EXPECT_EQ(mirrors.Choose(1), 1u);
    // From 110 the clock goes to 99 + SKIP_SECONDS, one second before mirror 0 comes back.
    now += MirrorList::SKIP_SECONDS - 10 - 1;
    EXPECT_TRUE(mirrors.Skipped(0));
    now += 1;
    EXPECT_FALSE(mirrors.Skipped(0));
    EXPECT_TRUE(mirrors.Skipped(1));
    // Mirrors 1 and 2 are still skipped, so the search wraps round to 0.
    EXPECT_EQ(mirrors.Choose(1), 0u);
}

TEST(MirrorListTest, ASingleServerIsNeverSkipped) {
    double now = 0;
    MirrorList single({"http://only/"}, [&] { return now; });
    for (int i = 0; i < 10 * MirrorList::SKIP_AFTER; ++i) single.Failed(0);
    EXPECT_FALSE(single.Skipped(0));
    EXPECT_EQ(single.Choose(0), 0u);
    EXPECT_EQ(single.Next(0), 0u);
    EXPECT_THROW(MirrorList({}, nullptr), std::invalid_argument);
}

}  // namespace

}  // namespace rovane::launcher
