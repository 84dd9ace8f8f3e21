/*
 * Follows a worker thread through an attachment: not attached before, attached while the object
 * lives, detached after its scope ends. The worker stores what it sees in locals that the main
 * thread reads after join(), so they need no lock. A nested attachment and one on the main thread
 * both find the thread attached already and report that they did nothing.
 */
#include "script/thread_attachment.h"

#include <gtest/gtest.h>

#include <thread>

#include "script/domain.h"
#include "tests/support/script_runtime_fixture.h"

namespace {

TEST(ThreadAttachmentTest, LetsAnotherThreadRunScriptCodeForItsLifetime) {
    auto domain = rovane_test::FixtureDomain();
    // The flags start with the opposite of what is expected, so a worker that never set them would
    // fail the test.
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

}  // namespace
