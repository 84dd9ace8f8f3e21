// The script debugger's address: a port, or a host and a port, always
// listened on at the loopback address; other hosts give a warning, texts that
// are no address are refused.
#include "script/runtime/debugger_agent.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>

namespace rovane::script {

namespace {

using script::DebuggerAgent;

// One row gives the text handed to Parse, the address the request must then carry, and whether a
// warning has to come with it.
struct AddressCase {
    const char* text;
    const char* address;
    bool warned;
};

class DebuggerAddressTest : public ::testing::TestWithParam<AddressCase> {};

TEST_P(DebuggerAddressTest, ListensOnTheLoopbackAddress) {
    const AddressCase& given = GetParam();
    DebuggerAgent::Request request = DebuggerAgent::Parse(given.text);
    EXPECT_EQ(request.address, given.address);
    EXPECT_EQ(request.warning.has_value(), given.warned);
    // The warning is optional, so its text is read only when there is one; the line before has
    // already checked that its presence matches the row.
    if (request.warning) {
        EXPECT_NE(request.warning->find("127.0.0.1 only"), std::string::npos) << *request.warning;
    }
}

INSTANTIATE_TEST_SUITE_P(Addresses, DebuggerAddressTest,
                         ::testing::Values(AddressCase{"5000", "127.0.0.1:5000", false},
                                           AddressCase{"127.0.0.1:1", "127.0.0.1:1", false},
                                           AddressCase{"localhost:65535", "127.0.0.1:65535", false},
                                           AddressCase{"0.0.0.0:5000", "127.0.0.1:5000", true},
                                           AddressCase{"192.168.1.20:5000", "127.0.0.1:5000", true}),
                         [](const auto& info) { return "Case" + std::to_string(info.index); });

class DebuggerAddressRefusalTest : public ::testing::TestWithParam<const char*> {};

TEST_P(DebuggerAddressRefusalTest, RefusesTextsThatAreNoAddress) {
    EXPECT_THROW(DebuggerAgent::Parse(GetParam()), std::invalid_argument);
}

// 0 and 65536 lie just outside the accepted range. "50x" shows that digits followed by other
// characters are refused rather than cut to 50, and the last two texts that a port may not be
// empty.
INSTANTIATE_TEST_SUITE_P(NoAddresses, DebuggerAddressRefusalTest,
                         ::testing::Values("", "0", "65536", "-1", "port", "50x", "127.0.0.1:", ":"),
                         [](const auto& info) { return "Case" + std::to_string(info.index); });

TEST(DebuggerAgentTest, NeverListensBeyondTheLoopbackAddress) {
    EXPECT_THROW(DebuggerAgent::Configure("0.0.0.0:5000", false), std::invalid_argument);
    EXPECT_THROW(DebuggerAgent::Configure("127.0.0.10:5000", false), std::invalid_argument);
}

}  // namespace

}  // namespace rovane::script
