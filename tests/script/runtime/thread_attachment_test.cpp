#include "script/runtime/thread_attachment.h"

#include <gtest/gtest.h>

#include <atomic>
#include <mutex>
#include <thread>

#include "script/api/call_binding_table.h"
#include "script/runtime/domain.h"
#include "script/runtime/runtime.h"
#include "tests/support/script_runtime_fixture.h"

namespace rovane::script {

// The runtime's own entry and exit around a blocking native call (exported by
// the runtime; what its locks do when they have to wait).
extern "C" void* mono_threads_enter_gc_safe_region(void** stackdata);
extern "C" void mono_threads_exit_gc_safe_region(void* cookie, void** stackdata);

namespace {

std::atomic<int> blockedCalls{0};
std::mutex blockingLock;

// Native code called by a script that blocks the way the runtime's own waits
// do: it leaves the runtime for the wait (which a thread that has already left
// it cannot do), then comes back.
void BlockingCall() {
    void* stack = nullptr;
    void* cookie = mono_threads_enter_gc_safe_region(&stack);
    {
        std::lock_guard lock(blockingLock);
        ++blockedCalls;
    }
    mono_threads_exit_gc_safe_region(cookie, &stack);
}

script::CallBinding blockingBinding{"Fixtures.NativeBlocking::Block", typeid(void())};

TEST(ThreadAttachmentTest, LetsAnotherThreadRunScriptCodeForItsLifetime) {
    auto domain = rovane::test_support::FixtureDomain();
    bool before = true;
    bool during = false;
    bool attachedHere = false;
    bool after = true;
    std::thread worker([&] {
        before = script::ThreadAttachment::IsThreadAttached();
        {
            script::ThreadAttachment attachment(domain->Native());
            attachedHere = attachment.Attached();
            during = script::ThreadAttachment::IsThreadAttached();
            domain->Invoke("Fixtures.Calls", "Touch");
            script::ThreadAttachment nested(domain->Native());
            EXPECT_FALSE(nested.Attached());  // an outer attachment stays in charge
        }
        after = script::ThreadAttachment::IsThreadAttached();
    });
    worker.join();
    EXPECT_FALSE(before);
    EXPECT_TRUE(attachedHere);
    EXPECT_TRUE(during);
    EXPECT_FALSE(after);
    auto calls = *domain->FindType("Fixtures.Calls");
    EXPECT_EQ(std::get<int32_t>(calls.GetField({}, "count")), 1);
    domain->Invoke("Fixtures.Calls", "Touch");
    EXPECT_NE(std::get<int32_t>(calls.GetField({}, "lastThreadId")), 0);
    // The main thread is attached by the runtime itself.
    script::ThreadAttachment onMain(domain->Native());
    EXPECT_FALSE(onMain.Attached());
}

// Native code that scripts call runs as part of the script: it may take the
// runtime's locks and block, on the main thread and on script threads alike.
TEST(ThreadAttachmentTest, NativeCallsFromScriptsMayBlockInsideTheRuntime) {
    auto domain = rovane::test_support::FixtureDomain();
    script::Runtime::Get().InstallCallBindings({{&blockingBinding, reinterpret_cast<void*>(&BlockingCall),
                                                 script::RedirectionHandler::Of(&BlockingCall)}});
    blockedCalls = 0;
    domain->Invoke("Fixtures.NativeBlocking", "Once");
    EXPECT_EQ(blockedCalls.load(), 1);
    domain->Invoke("Fixtures.NativeBlocking", "FromThreads");
    EXPECT_EQ(blockedCalls.load(), 201);
}

}  // namespace

}  // namespace rovane::script
