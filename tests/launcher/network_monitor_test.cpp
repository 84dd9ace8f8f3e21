/*
 * Drives a reachability monitor frame by frame and checks what its listener hears. A test sets the
 * value the probe gives, advances simulated time with Frame and compares the listener's log and
 * the monitor's own state with what it expects. The first frame only takes a starting value; later
 * samples come half a second apart, so the number of frames between a change and a check decides
 * each result.
 */
#include "launcher/network_monitor.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "engine/scene/scene_object.h"
#include "tests/engine/engine_fixture.h"

namespace rovane::launcher {

namespace {

using engine::InternetReachability;
using launcher::NetworkMonitor;

struct ListenerLog : launcher::INetworkMonitorListener {
    void OnReachablityChanged(InternetReachability reachability) override { heard.push_back(reachability); }
    std::vector<InternetReachability> heard;
};

// A listener that is an engine component, as the update controller is.
class ListenerBehaviour : public engine::Behaviour, public launcher::INetworkMonitorListener {
  public:
    void OnReachablityChanged(InternetReachability reachability) override { heard.push_back(reachability); }
    std::vector<InternetReachability> heard;
};

class NetworkMonitorTest : public rovane::engine::test::EngineTest {
  protected:
    // The probe is installed before the component is added and before a frame runs, so even the
    // starting value comes from it.
    void SetUp() override {
        engine->application().SetReachabilityProbe(probe);
        object = engine::SceneObject::Create("Updater");
        monitor = object->AddComponent<NetworkMonitor>();
        monitor->SetListener(listener);
    }
    // Changes the shared probe in place and notifies nobody; the monitor finds out when it next
    // samples.
    void Set(InternetReachability value) { probe->value = value; }

    std::shared_ptr<engine::FixedReachabilityProbe> probe =
        std::make_shared<engine::FixedReachabilityProbe>(InternetReachability::ReachableViaLocalAreaNetwork);
    // Held by the fixture for the whole test, because SetListener also accepts a weak_ptr and so
    // need not keep a listener alive.
    std::shared_ptr<ListenerLog> listener = std::make_shared<ListenerLog>();
    engine::SceneObject* object = nullptr;
    NetworkMonitor* monitor = nullptr;
};

TEST_F(NetworkMonitorTest, TheFirstFrameReadsTheStateWithoutReporting) {
    Frame(0.1);
    EXPECT_TRUE(monitor->started());
    EXPECT_EQ(monitor->reachability(), InternetReachability::ReachableViaLocalAreaNetwork);
    // One more second spans two sample times with an unchanged value.
    for (int i = 0; i < 10; ++i) Frame(0.1);
    EXPECT_TRUE(listener->heard.empty());
}

TEST_F(NetworkMonitorTest, AChangeIsReportedAtTheFirstSampleAfterSampleTime) {
    Frame(0.1);  // first frame: sampling starts
    Set(InternetReachability::NotReachable);
    for (int i = 0; i < 4; ++i) Frame(0.1);  // 0.4 s since the start of sampling
    EXPECT_TRUE(listener->heard.empty());
    Frame(0.1);  // 0.5 s
    // Comparing the whole log also shows that the change was reported once, not on every frame.
    EXPECT_EQ(listener->heard, std::vector<InternetReachability>{InternetReachability::NotReachable});
    EXPECT_EQ(monitor->reachability(), InternetReachability::NotReachable);
}

TEST_F(NetworkMonitorTest, AtMostOneReportPerSampleAndChangesBetweenReachableKindsCount) {
    Frame(0.1);
    Set(InternetReachability::ReachableViaCarrierDataNetwork);
    for (int i = 0; i < 5; ++i) Frame(0.1);
    Set(InternetReachability::NotReachable);
    Frame(0.1);  // 0.1 s after the last sample: not yet
    // NotReachable lasted one frame, from 0.5 s to 0.6 s, between the samples at 0.5 s and 1.0 s,
    // so it must be missing from the log.
    Set(InternetReachability::ReachableViaLocalAreaNetwork);
    for (int i = 0; i < 4; ++i) Frame(0.1);  // the sample sees the value at its time only
    EXPECT_EQ(listener->heard,
              (std::vector<InternetReachability>{InternetReachability::ReachableViaCarrierDataNetwork,
                                                 InternetReachability::ReachableViaLocalAreaNetwork}));
}

TEST_F(NetworkMonitorTest, AChangeAndBackWithinOneIntervalIsNotReported) {
    Frame(0.1);
    Set(InternetReachability::NotReachable);
    // The loss ends at 0.2 s, before the first sample at 0.5 s.
    Frame(0.2);
    Set(InternetReachability::ReachableViaLocalAreaNetwork);
    for (int i = 0; i < 10; ++i) Frame(0.2);
    EXPECT_TRUE(listener->heard.empty());
}

TEST_F(NetworkMonitorTest, WithoutAListenerChangesAreTrackedAndALaterListenerHearsOnlyLaterChanges) {
    monitor->SetListener(std::weak_ptr<NetworkMonitor::Listener>());
    Frame(0.1);
    Set(InternetReachability::NotReachable);
    for (int i = 0; i < 6; ++i) Frame(0.1);
    EXPECT_EQ(monitor->reachability(), InternetReachability::NotReachable);
    // The stored state is already NotReachable here, so attaching must not replay it.
    monitor->SetListener(listener);
    for (int i = 0; i < 6; ++i) Frame(0.1);
    EXPECT_TRUE(listener->heard.empty());
    Set(InternetReachability::ReachableViaCarrierDataNetwork);
    for (int i = 0; i < 6; ++i) Frame(0.1);
    EXPECT_EQ(listener->heard,
              std::vector<InternetReachability>{InternetReachability::ReachableViaCarrierDataNetwork});
}

TEST_F(NetworkMonitorTest, AChangeWhileStoppedIsReportedSampleTimeAfterRestart) {
    Frame(0.1);
    monitor->Stop();
    Set(InternetReachability::NotReachable);
    for (int i = 0; i < 10; ++i) Frame(0.1);
    EXPECT_TRUE(listener->heard.empty());
    // Restart begins a new half second but keeps the value known before Stop; that is why the
    // change made in between still counts as a difference.
    monitor->Restart();
    for (int i = 0; i < 4; ++i) Frame(0.1);
    EXPECT_TRUE(listener->heard.empty());
    Frame(0.1);
    EXPECT_EQ(listener->heard, std::vector<InternetReachability>{InternetReachability::NotReachable});
}

TEST_F(NetworkMonitorTest, AGoneListenerIsNotCalled) {
    auto* behaviour = object->AddComponent<ListenerBehaviour>();
    monitor->SetListener(behaviour);
    // The component has two bases, so the cast picks the listener part of it for the address
    // comparison.
    EXPECT_EQ(monitor->listener().get(), static_cast<NetworkMonitor::Listener*>(behaviour));
    Frame(0.1);
    Set(InternetReachability::NotReachable);
    for (int i = 0; i < 5; ++i) Frame(0.1);
    EXPECT_EQ(behaviour->heard.size(), 1u);
    engine::Object::Destroy(behaviour);
    Frame(0.1);
    // Checked one frame after Destroy; the test promises nothing about the time in between.
    EXPECT_EQ(monitor->listener(), nullptr);
    Set(InternetReachability::ReachableViaLocalAreaNetwork);
    for (int i = 0; i < 6; ++i) Frame(0.1);  // no call into the destroyed listener
    EXPECT_EQ(monitor->reachability(), InternetReachability::ReachableViaLocalAreaNetwork);
}

}  // namespace

}  // namespace rovane::launcher
