/*
 * Reduces a routing table to one of three reachability values. Probe reads the table and supplies
 * a callback that looks up an interface's state file; FromRouteTable parses the rows and calls
 * back only for default routes flagged as up. A table that cannot be read gives NotReachable.
 */
#include "engine/net/reachability_probe.h"

#include <sstream>
#include <vector>

#include "base/files.h"
#include "base/utf8.h"

namespace rovane::engine {

namespace {

constexpr unsigned ROUTE_UP = 0x1;  // RTF_UP

bool IsCarrierInterface(const std::string& name) {
    for (const char* prefix : {"rmnet", "ccmni", "wwan", "ppp", "pdp"}) {
        if (name.rfind(prefix, 0) == 0) return true;
    }
    return false;
}

}  // namespace

SystemReachabilityProbe::SystemReachabilityProbe(std::string routeTable, std::string sysNetFolder)
    : _routeTable(std::move(routeTable)), _sysNetFolder(std::move(sysNetFolder)) {}

InternetReachability SystemReachabilityProbe::Probe() {
    auto table = base::ReadFile(_routeTable);
    if (!table) return InternetReachability::NotReachable;
    return FromRouteTable(*table, [this](const std::string& interface) {
        auto state = base::ReadFile(_sysNetFolder + "/" + interface + "/operstate");
        // "unknown" is what virtual and tunnel interfaces report while they carry traffic.
        if (!state) return false;
        // The state text ends in a newline, which would make both comparisons fail.
        const std::string_view text = base::Trim(*state);
        return text == "up" || text == "unknown";
    });
}

InternetReachability SystemReachabilityProbe::FromRouteTable(
    const std::string& routeTable, const std::function<bool(const std::string&)>& isUp) {
    // Lines: Iface Destination Gateway Flags RefCnt Use Metric Mask ...; the first is the header.
    InternetReachability best = InternetReachability::NotReachable;
    std::istringstream lines(routeTable);
    std::string line;
    bool header = true;
    while (std::getline(lines, line)) {
        if (header) {
            header = false;
            continue;
        }
        std::istringstream columns(line);
        std::string interface, destination, gateway, flagsText;
        // Rows with fewer than four columns, blank ones included, are skipped.
        if (!(columns >> interface >> destination >> gateway >> flagsText)) continue;
        if (destination != "00000000" || interface == "lo") continue;
        unsigned flags = 0;
        try {
            // Flags are hexadecimal text: "0003" gives 3, whose lowest bit says up. Text that is
            // no number throws, which skips only this row.
            flags = static_cast<unsigned>(std::stoul(flagsText, nullptr, 16));
        } catch (const std::exception&) {
            continue;
        }
        if ((flags & ROUTE_UP) == 0 || !isUp(interface)) continue;
        if (IsCarrierInterface(interface)) {
            // A carrier route replaces only NotReachable while a local one always wins, so row
            // order does not matter: rmnet0 before or after wlan0 gives the local area network.
            if (best == InternetReachability::NotReachable)
                best = InternetReachability::ReachableViaCarrierDataNetwork;
        } else {
            best = InternetReachability::ReachableViaLocalAreaNetwork;
        }
    }
    return best;
}

}  // namespace rovane::engine
