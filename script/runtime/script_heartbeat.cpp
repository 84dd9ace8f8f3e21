/*
 * Lets other threads see which script call the watched thread is in, read its stack and stop it.
 * The watched thread publishes its outermost call through atomics, which Current() samples without
 * a lock. WatchedStack() signals that thread, whose handler fills a fixed buffer that the asking
 * thread then turns into names and lines. AbortWatched() stops the script and waits until the
 * resulting exception reaches OnManagedException(), which hands over its text and parks the
 * thread. WatchThisThread() has to run on the thread concerned before any of this has an effect.
 */
#include "script/runtime/script_heartbeat.h"

#include <mono/metadata/class.h>
#include <mono/metadata/debug-helpers.h>
#include <mono/metadata/loader.h>
#include <mono/metadata/mono-debug.h>
#include <mono/metadata/threads.h>
#include <pthread.h>
#include <signal.h>
#include <unistd.h>

#include <array>
#include <atomic>
#include <condition_variable>
#include <mutex>
#include <thread>

#include "base/format.h"
#include "script/runtime/detail/mono_support.h"
#include "script/runtime/thread_attachment.h"

namespace rovane::script {
namespace {

thread_local bool watched = false;
// Counts nested scopes on the watched thread, so that a script calling native code that calls a
// script again still counts as one call.
thread_local int depth = 0;
pthread_t watchedThread{};
MonoThread* watchedMonoThread = nullptr;
std::atomic<bool> abortRequested{false};
std::mutex abortMutex;
std::condition_variable abortAnswered;
std::optional<std::string> abortText;
std::atomic<bool> hasWatchedThread{false};

// Written by the watched thread: the serial last, so a reader that sees a
// serial sees the call's start and method too (and checks it again after).
std::atomic<uint64_t> serial{0};
std::atomic<int64_t> startedNanoseconds{0};
std::atomic<MonoMethod*> calledMethod{nullptr};
std::atomic<bool> running{false};

// Filled by the signal handler on the watched thread.
struct RawFrame {
    MonoMethod* method;
    MonoDomain* domain;
    int nativeOffset;
};
constexpr size_t MOST_FRAMES = 64;
// Fixed storage, because a signal handler must not allocate. The walk begins at the innermost
// frame, so a stack deeper than 64 loses its outermost ones.
std::array<RawFrame, MOST_FRAMES> rawFrames{};
std::atomic<size_t> rawCount{0};
std::atomic<bool> walked{false};
int stackSignal = 0;
std::mutex askMutex;

mono_bool CollectFrame(MonoMethod* method, MonoDomain* domain, void*, int offset, void*) {
    const size_t count = rawCount.load(std::memory_order_relaxed);
    // A nonzero result ends the walk.
    if (count >= MOST_FRAMES) return 1;
    rawFrames[count] = {method, domain, offset};
    rawCount.store(count + 1, std::memory_order_relaxed);
    return 0;
}

void OnStackSignal(int, siginfo_t*, void* context) {
    // Reset first, so that with no script call running the answer is an empty stack and not the
    // previous one.
    rawCount.store(0, std::memory_order_relaxed);
    if (running.load()) mono_stack_walk_async_safe(&CollectFrame, context, nullptr);
    // Stored last: the asker reads the count and frames once it sees this flag.
    walked.store(true);
}

// A real-time signal nobody handles yet, taken from the top of the range
// (the runtime takes its own from the bottom).
int InstallStackSignal() {
    // With glibc's usual range of 34 to 64 this tries 63 down to 39.
    for (int candidate = SIGRTMAX - 1; candidate > SIGRTMIN + 4; --candidate) {
        struct sigaction current {};
        if (::sigaction(candidate, nullptr, &current) != 0) continue;
        // Both handler forms may share storage, so the flag decides which one to read. An ignored
        // signal counts as taken too.
        if (!(current.sa_flags & SA_SIGINFO) && current.sa_handler != SIG_DFL) continue;
        if ((current.sa_flags & SA_SIGINFO) && current.sa_sigaction != nullptr) continue;
        struct sigaction action {};
        action.sa_sigaction = OnStackSignal;
        // SA_RESTART lets many system calls interrupted on the watched thread resume instead of
        // failing with EINTR.
        action.sa_flags = SA_SIGINFO | SA_RESTART;
        sigemptyset(&action.sa_mask);
        if (::sigaction(candidate, &action, nullptr) == 0) return candidate;
    }
    return 0;
}

// Runs on the asking thread, since names and debug lookups allocate. Wrappers generated by the
// runtime are dropped, and a frame without symbols keeps just its method name.
std::optional<StackFrame> Resolve(const RawFrame& raw) {
    char* name = mono_method_full_name(raw.method, 1);
    StackFrame frame;
    frame.method = name ? name : "?";
    mono_free(name);
    if (frame.method.find("(wrapper") == 0) return std::nullopt;
    if (MonoDebugSourceLocation* location =
            mono_debug_lookup_source_location(raw.method, raw.nativeOffset, raw.domain)) {
        if (location->source_file != nullptr) frame.file = location->source_file;
        frame.line = static_cast<int>(location->row);
        frame.ilOffset = static_cast<int>(location->il_offset);
        mono_debug_free_source_location(location);
    }
    return frame;
}

}  // namespace

ScriptHeartbeat::Scope::Scope(MonoMethod* method) {
    // An unwatched thread leaves the depth alone. On the watched one the first scope sees 0 and
    // publishes; a nested one sees 1 and returns, so the start time remains that of the outermost
    // call.
    if (!watched || depth++ > 0) return;
    startedNanoseconds.store(Clock::now().time_since_epoch().count(), std::memory_order_relaxed);
    calledMethod.store(method, std::memory_order_relaxed);
    running.store(true, std::memory_order_relaxed);
    serial.fetch_add(1, std::memory_order_release);
}

ScriptHeartbeat::Scope::~Scope() {
    // Mirrors the constructor: with two scopes open the depth goes from 2 to 1, which changes
    // nothing, then to 0, which ends the call.
    if (!watched || --depth > 0) return;
    running.store(false, std::memory_order_release);
}

void ScriptHeartbeat::WatchThisThread() {
    watched = true;
    watchedThread = pthread_self();
    watchedMonoThread = mono_thread_current();
    // Set last, because readers test this flag before they use the thread handles above.
    hasWatchedThread.store(true);
}

std::optional<ScriptHeartbeat::Call> ScriptHeartbeat::Current() {
    const uint64_t before = serial.load(std::memory_order_acquire);
    if (!running.load(std::memory_order_acquire)) return std::nullopt;
    Call call;
    call.started = Clock::time_point(Clock::duration(startedNanoseconds.load(std::memory_order_relaxed)));
    call.method = calledMethod.load(std::memory_order_relaxed);
    call.serial = before;
    // Drops a sample if the call changed while it was read: serial 7 before and 8 after yields
    // nothing.
    if (serial.load(std::memory_order_acquire) != before || !running.load(std::memory_order_acquire))
        return std::nullopt;
    return call;
}

std::vector<StackFrame> ScriptHeartbeat::WatchedStack(std::chrono::milliseconds wait) {
    std::vector<StackFrame> frames;
    if (!hasWatchedThread.load() || watched) return frames;
    // One request at a time, as the signal number, buffer and flag are shared.
    std::lock_guard lock(askMutex);
    if (stackSignal == 0) stackSignal = InstallStackSignal();
    if (stackSignal == 0) return frames;
    // Must precede the signal, or it could erase the handler's answer.
    walked.store(false);
    if (pthread_kill(watchedThread, stackSignal) != 0) return frames;
    const auto deadline = Clock::now() + wait;
    // Polled, because notifying a condition variable is not allowed in a signal handler.
    while (!walked.load()) {
        if (Clock::now() >= deadline) return frames;
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    const size_t count = rawCount.load();
    ThreadAttachment attachment(mono_get_root_domain());
    for (size_t i = 0; i < count; ++i) {
        if (auto frame = Resolve(rawFrames[i])) frames.push_back(std::move(*frame));
    }
    return frames;
}

std::string ScriptHeartbeat::CalledMethod(MonoMethod* method) {
    if (method == nullptr) return "a script method";
    ThreadAttachment attachment(mono_get_root_domain());
    std::string name =
        detail::ClassFullName(mono_method_get_class(method)) + "." + mono_method_get_name(method);
    if (MonoDebugMethodInfo* info = mono_debug_lookup_method(method)) {
        // Offset 0 is the start of the method, so the line tells where it begins, not where it is
        // now.
        if (MonoDebugSourceLocation* location = mono_debug_method_lookup_location(info, 0)) {
            if (location->source_file != nullptr)
                name += base::Format(" (begins in {0}:{1})", location->source_file, location->row);
            mono_debug_free_source_location(location);
        }
    }
    return name;
}

std::string ScriptHeartbeat::AbortWatched(std::chrono::milliseconds wait) {
    if (!hasWatchedThread.load() || watched || watchedMonoThread == nullptr || !running.load()) return {};
    ThreadAttachment attachment(mono_get_root_domain());
    // Set before the stop, so that the exception it causes is recognised as the answer.
    abortRequested.store(true);
    mono_thread_stop(watchedMonoThread);
    std::unique_lock lock(abortMutex);
    // The predicate also catches an answer given before the wait began. On a timeout the result is
    // an empty string.
    abortAnswered.wait_for(lock, wait, [] { return abortText.has_value(); });
    return abortText.value_or(std::string());
}

void ScriptHeartbeat::OnManagedException(MonoObject* exception) {
    if (!watched || !abortRequested.load() || exception == nullptr) return;
    std::string text = detail::ObjectText(exception);
    {
        // The lock has to be released before the endless pause below, or the waiter in
        // AbortWatched() could not take it back and return.
        std::lock_guard lock(abortMutex);
        abortText = std::move(text);
    }
    abortAnswered.notify_all();
    // The process ends from the watchdog; this thread runs nothing more.
    while (true) ::pause();
}

}  // namespace rovane::script
