/*
 * Checks how the text of a route table and a question about each interface are turned into a
 * reachability answer. The first test hands table rows straight to FromRouteTable() with a
 * stand-by lookup built from the case, so no real interface is asked; the second runs a whole
 * probe on paths that do not exist.
 */
#include "engine/net/reachability_probe.h"

#include <gtest/gtest.h>

#include <set>

namespace rovane::engine {

namespace {

using engine::InternetReachability;

// Stands in front of the rows of each case, so even the case without routes parses a table with
// its title line.
const char* HEADER = "Iface\tDestination\tGateway \tFlags\tRefCnt\tUse\tMetric\tMask\t\tMTU\tWindow\tIRTT\n";

TEST(ReachabilityProbeTest, ADefaultRouteThroughAnInterfaceThatIsUpMeansReachable) {
    struct Case {
        const char* routes;
        // Interfaces the lookup calls up; a name that is not listed counts as down.
        std::set<std::string> up;
        InternetReachability expected;
    };
    // Several cases change one thing in a reachable row: eth0 with flags 0003 is reachable, with
    // 0002 it is not. In the last case both routes are usable and the local network wins, although
    // its row comes second.
    const Case cases[] = {
        {"", {}, InternetReachability::NotReachable},
        {"eth0\t00000000\t0100A8C0\t0003\t0\t0\t0\t00000000\t0\t0\t0\n",
         {"eth0"},
         InternetReachability::ReachableViaLocalAreaNetwork},
        {"wlan0\t00000000\t0100A8C0\t0003\t0\t0\t0\t00000000\t0\t0\t0\n",
         {},
         InternetReachability::NotReachable},  // interface down
        {"eth0\t00000000\t0100A8C0\t0002\t0\t0\t0\t00000000\t0\t0\t0\n",
         {"eth0"},
         InternetReachability::NotReachable},  // route not up
        {"eth0\t0000A8C0\t00000000\t0001\t0\t0\t0\t00FFFFFF\t0\t0\t0\n",
         {"eth0"},
         InternetReachability::NotReachable},  // only a local subnet
        {"lo\t00000000\t00000000\t0001\t0\t0\t0\t00000000\t0\t0\t0\n",
         {"lo"},
         InternetReachability::NotReachable},
        {"rmnet0\t00000000\t0100000A\t0003\t0\t0\t0\t00000000\t0\t0\t0\n",
         {"rmnet0"},
         InternetReachability::ReachableViaCarrierDataNetwork},
        {"rmnet0\t00000000\t0100000A\t0003\t0\t0\t0\t00000000\t0\t0\t0\n"
         "wlan0\t00000000\t0100A8C0\t0003\t0\t0\t0\t00000000\t0\t0\t0\n",
         {"rmnet0", "wlan0"},
         InternetReachability::ReachableViaLocalAreaNetwork},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.routes);
        const auto isUp = [&](const std::string& name) { return c.up.count(name) != 0; };
        EXPECT_EQ(engine::SystemReachabilityProbe::FromRouteTable(std::string(HEADER) + c.routes, isUp),
                  c.expected);
    }
}

TEST(ReachabilityProbeTest, AMissingRouteTableIsNotReachable) {
    // An unreadable table has to give an answer; an exception would fail the test.
    engine::SystemReachabilityProbe probe("/nonexistent/route", "/nonexistent");
    EXPECT_EQ(probe.Probe(), InternetReachability::NotReachable);
}

}  // namespace

}  // namespace rovane::engine
