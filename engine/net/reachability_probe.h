// Where the engine learns whether the internet can be reached. The system
// probe reads the operating system's routing table: a default route through
// an interface that is up and not the loopback means reachable; wireless and
// wired interfaces count as a local area network, cellular modem interfaces
// ("rmnet", "ccmni", "wwan", "ppp") as the carrier's data network. Tests use
// FixedReachabilityProbe. Any thread may probe.
#pragma once

#include <atomic>
#include <functional>
#include <string>

namespace rovane::engine {

enum class InternetReachability {
    NotReachable = 0,
    ReachableViaCarrierDataNetwork = 1,
    ReachableViaLocalAreaNetwork = 2
};

class ReachabilityProbe {
  public:
    virtual ~ReachabilityProbe() = default;
    virtual InternetReachability Probe() = 0;
};

class SystemReachabilityProbe final : public ReachabilityProbe {
  public:
    // `routeTable` is the routing table file (the system's by default), and
    // `sysNetFolder` the folder of per-interface state files.
    explicit SystemReachabilityProbe(std::string routeTable = "/proc/net/route",
                                     std::string sysNetFolder = "/sys/class/net");
    InternetReachability Probe() override;

    // The reachability that a routing table text and interface states mean
    // (`isUp` tells whether an interface is up).
    static InternetReachability FromRouteTable(const std::string& routeTable,
                                               const std::function<bool(const std::string&)>& isUp);

  private:
    std::string _routeTable;
    std::string _sysNetFolder;
};

class FixedReachabilityProbe final : public ReachabilityProbe {
  public:
    explicit FixedReachabilityProbe(
        InternetReachability value = InternetReachability::ReachableViaLocalAreaNetwork)
        : value(value) {}
    InternetReachability Probe() override { return value.load(); }
    std::atomic<InternetReachability> value;
};

}  // namespace rovane::engine
