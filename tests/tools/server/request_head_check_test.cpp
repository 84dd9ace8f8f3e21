/*
 * Feeds raw HTTP/1.x request heads to RequestHeadCheck and checks two answers: whether Problem
 * gives a reason to reject, and where HeadLength says the head ends. Problem runs over a table of
 * named heads, each entry its own test, while HeadLength gets four direct checks.
 */
#include "tools/server/request_head_check.h"

#include <gtest/gtest.h>

#include <string>

namespace rovane::tools {

namespace {

using tools::RequestHeadCheck;

struct HeadCase {
    // Becomes the last part of the test's name, so it must be unique in the table and hold only
    // letters, digits or underscores.
    const char* name;
    std::string head;
    bool rejected;
};

class RequestHeadCheckTest : public ::testing::TestWithParam<HeadCase> {};

TEST_P(RequestHeadCheckTest, RejectsWhatTheRfcSaysToReject) {
    const auto problem = RequestHeadCheck::Problem(GetParam().head);
    EXPECT_EQ(problem.has_value(), GetParam().rejected) << problem.value_or("accepted");
}

// Ends after the Host line without the closing blank line, so a case can append more fields and
// must then finish the head itself with an empty line.
const std::string REQUEST = "GET /DLC/Android/ver?t=1 HTTP/1.1\r\nHost: h\r\n";

// ControlInValue passes the length 12 because a plain literal would end at its NUL byte.
// TwentyDigitLength is above the signed 64-bit maximum, 9223372036854775807, yet still fits an
// unsigned 64-bit integer.
INSTANTIATE_TEST_SUITE_P(
    Heads, RequestHeadCheckTest,
    ::testing::Values(
        HeadCase{"Plain", REQUEST + "\r\n", false},
        HeadCase{"BareLineFeeds", "GET / HTTP/1.1\nHost: h\n\n", false},
        HeadCase{"LeadingEmptyLine", "\r\n" + REQUEST + "\r\n", false},
        HeadCase{"Http10WithoutHost", "GET / HTTP/1.0\r\n\r\n", false},
        HeadCase{"SameLengthTwice", REQUEST + "Content-Length: 3\r\nContent-Length: 3\r\n\r\n", false},
        HeadCase{"SameLengthListed", REQUEST + "Content-Length: 3, 3\r\n\r\n", false},
        HeadCase{"Chunked", REQUEST + "Transfer-Encoding: gzip, chunked\r\n\r\n", false},
        HeadCase{"TabsAroundValue", REQUEST + "Range:\tbytes=0-\t\r\n\r\n", false},
        HeadCase{"DifferentLengths", REQUEST + "Content-Length: 3\r\nContent-Length: 4\r\n\r\n", true},
        HeadCase{"NegativeLength", REQUEST + "Content-Length: -3\r\n\r\n", true},
        HeadCase{"TwentyDigitLength", REQUEST + "Content-Length: 12345678901234567890\r\n\r\n", true},
        HeadCase{"EmptyLength", REQUEST + "Content-Length: \r\n\r\n", true},
        HeadCase{"SpaceBeforeColon", REQUEST + "Range : bytes=0-\r\n\r\n", true},
        HeadCase{"TabBeforeColon", REQUEST + "Range\t: bytes=0-\r\n\r\n", true},
        HeadCase{"ObsoleteFolding", REQUEST + "X-A: a\r\n\tb\r\n\r\n", true},
        HeadCase{"WhitespaceAfterRequestLine", "GET / HTTP/1.1\r\n Host: h\r\n\r\n", true},
        HeadCase{"NoColon", REQUEST + "Range bytes\r\n\r\n", true},
        HeadCase{"NameNoToken", REQUEST + "Ra\"nge: x\r\n\r\n", true},
        HeadCase{"ControlInValue", REQUEST + std::string("X-A: a\0b\r\n\r\n", 12), true},
        HeadCase{"BareCarriageReturn", REQUEST + "X-A: a\rb\r\n\r\n", true},
        HeadCase{"LengthAndChunked", REQUEST + "Content-Length: 3\r\nTransfer-Encoding: chunked\r\n\r\n",
                 true},
        HeadCase{"ChunkedNotLast", REQUEST + "Transfer-Encoding: chunked, gzip\r\n\r\n", true},
        HeadCase{"ChunkedInHttp10", "GET / HTTP/1.0\r\nTransfer-Encoding: chunked\r\n\r\n", true},
        HeadCase{"NoVersion", "GET /\r\nHost: h\r\n\r\n", true},
        HeadCase{"BadVersion", "GET / HTTP/11\r\nHost: h\r\n\r\n", true},
        HeadCase{"SpaceInTarget", "GET /a b HTTP/1.1\r\nHost: h\r\n\r\n", true},
        HeadCase{"NoHost", "GET / HTTP/1.1\r\n\r\n", true},
        HeadCase{"TwoHosts", REQUEST + "Host: i\r\n\r\n", true}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(RequestHeadCheckLengthTest, FindsTheEndOfTheHead) {
    EXPECT_FALSE(RequestHeadCheck::HeadLength("GET / HTTP/1.1\r\nHost: h\r\n").has_value());
    // Empty lines alone are no head, although one before the request line is tolerated.
    EXPECT_FALSE(RequestHeadCheck::HeadLength("\r\n\r\n").has_value());
    // 16 bytes of request line, 9 of Host and 2 of blank line make 27; the body is not counted.
    EXPECT_EQ(RequestHeadCheck::HeadLength("GET / HTTP/1.1\r\nHost: h\r\n\r\nbody"), 27u);
    // The skipped leading line counts too: 2 + 15 + 8 + 1 = 26.
    EXPECT_EQ(RequestHeadCheck::HeadLength("\r\nGET / HTTP/1.1\nHost: h\n\nnext"), 26u);
}

}  // namespace

}  // namespace rovane::tools
