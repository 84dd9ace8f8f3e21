/*
 * Turns a script's stack overflow into a short, readable report in two ways. Describe folds the
 * repeated frames of an exception's text. For an overflow that ends the process, a finished line
 * is kept ready, and OnFault, the SIGSEGV handler put in by Install, writes it and exits.
 * SetLinePrefix and SetCycleMethods each rebuild that line from both saved parts, so they may come
 * in either order. Faults that are not the main thread's overflow go on to the handler that was
 * there before.
 */
#include "script/runtime/stack_overflow_report.h"

#include <pthread.h>
#include <signal.h>
#include <unistd.h>

#include <atomic>
#include <cstdint>
#include <cstring>
#include <memory>
#include <mutex>

#include "base/format.h"

namespace rovane::script {
namespace {

constexpr std::string_view FRAME_PREFIX = "  at ";
// A frame pattern this long at most is folded (a method calling itself, or a
// few calling each other round).
constexpr size_t LONGEST_CYCLE = 8;
// A fault this close to the end of the main thread's stack is its overflow.
constexpr uintptr_t GUARD_REACH = 256 * 1024;

// Cuts a frame down to its method by dropping whatever follows the first of these marks: "  at
// Game.Enemy.Think () [0x00002] in Enemy.cs:7" becomes "Game.Enemy.Think".
std::string MethodOfFrame(std::string_view frame) {
    frame.remove_prefix(std::min(frame.size(), FRAME_PREFIX.size()));
    for (std::string_view end : {std::string_view(" ("), std::string_view(" [0x"), std::string_view(" in "),
                                 std::string_view(" <0x")}) {
        if (size_t at = frame.find(end); at != std::string_view::npos) frame = frame.substr(0, at);
    }
    while (!frame.empty() && frame.back() == ' ') frame.remove_suffix(1);
    return std::string(frame);
}

std::string OverflowMessage(const std::string& methods) {
    return base::Format("the script's stack overflowed in {0}: a recursion that never ends", methods);
}

// The line the signal handler writes, made before any overflow: the handler
// may only write it.
std::mutex lineMutex;
std::shared_ptr<const std::string> overflowLine;
// What the handler reads. It can neither wait for lineMutex nor touch a shared_ptr's count, so it
// gets a plain pointer through an atomic.
std::atomic<const std::string*> currentLine{nullptr};
std::string linePrefix;
std::string lastMethods;
struct sigaction runtimeHandler {};
// Lowest address of the main thread's stack; 0 while unknown, and then no fault is taken for an
// overflow.
uintptr_t stackLow = 0;
pthread_t mainThread{};

void StoreLine(std::string text) {
    std::lock_guard lock(lineMutex);
    // The previous line stays alive: a handler may be reading it.
    static std::vector<std::shared_ptr<const std::string>> kept;
    overflowLine = std::make_shared<const std::string>(std::move(text));
    kept.push_back(overflowLine);
    // Published last, when the text is complete and held in kept, so the handler sees either the
    // old line or the new one, both whole.
    currentLine.store(overflowLine.get());
}

// Runs in signal context, perhaps with the stack used up, so the overflow branch allocates
// nothing, takes no lock and formats nothing.
void OnFault(int signal, siginfo_t* info, void* context) {
    const auto address = reinterpret_cast<uintptr_t>(info->si_addr);
    // The stack grows down and overflows at its low end, so the address must lie within 256 KiB on
    // either side of stackLow. A fault 4 KiB below it counts; a null dereference lies far away and
    // is passed on.
    const bool overflow = pthread_equal(pthread_self(), mainThread) != 0 && stackLow != 0 &&
                          address + GUARD_REACH >= stackLow && address < stackLow + GUARD_REACH;
    if (overflow) {
        if (const std::string* line = currentLine.load()) {
            // write and _exit may be called from a signal handler. _exit skips destructors and
            // atexit functions, which could need the stack or locks held at the fault.
            ssize_t ignored = ::write(STDERR_FILENO, line->data(), line->size());
            (void)ignored;
            ::_exit(1);
        }
    }
    // Mono's JIT relies on SIGSEGV to raise NullReferenceException, so other faults must reach the
    // earlier handler with their siginfo and context unchanged.
    if (runtimeHandler.sa_flags & SA_SIGINFO) {
        if (runtimeHandler.sa_sigaction != nullptr) runtimeHandler.sa_sigaction(signal, info, context);
        return;
    }
    if (runtimeHandler.sa_handler == SIG_DFL || runtimeHandler.sa_handler == SIG_IGN) {
        ::signal(signal, SIG_DFL);
        ::raise(signal);
        return;
    }
    runtimeHandler.sa_handler(signal);
}

}  // namespace

StackOverflowReport::Description StackOverflowReport::Describe(std::string_view fullText) {
    std::vector<std::string_view> frames;
    std::string_view rest = fullText;
    while (!rest.empty()) {
        const size_t end = rest.find('\n');
        std::string_view line = rest.substr(0, end);
        // The exception's header and any other line that is not a frame are left out.
        if (line.starts_with(FRAME_PREFIX)) frames.push_back(line);
        rest = end == std::string_view::npos ? std::string_view() : rest.substr(end + 1);
    }
    // The shortest pattern the deepest frames repeat, and how far it goes.
    size_t period = 0;
    size_t repeated = 0;
    // Tries each pattern length from the deepest frame on. For A B A B A B Main, p = 1 stops at
    // length 1, while p = 2 matches up to 6, giving period 2 and repeated 6.
    for (size_t p = 1; p <= LONGEST_CYCLE && 2 * p <= frames.size(); ++p) {
        size_t length = p;
        while (length < frames.size() && frames[length] == frames[length % p]) ++length;
        // A pattern must occur at least twice in full. A longer one replaces a shorter one only by
        // reaching further, so A B is not reported as A B A B.
        if (length >= 2 * p && (period == 0 || length > repeated)) {
            period = p;
            repeated = length;
        }
    }
    std::string methods;
    // Names the methods of one round of the pattern, or just the deepest frame when nothing
    // repeats.
    for (size_t i = 0; i < std::max<size_t>(period, frames.empty() ? 0 : 1); ++i) {
        const std::string method = MethodOfFrame(frames[i]);
        if (methods.find(method) != std::string::npos) continue;
        methods += (methods.empty() ? "" : ", ") + method;
    }
    Description description;
    description.message = OverflowMessage(methods.empty() ? std::string("a script method") : methods);
    description.text = std::string(TYPE_NAME) + ": " + description.message;
    const size_t shown = period == 0 ? 0 : period;
    auto addFrame = [&description](std::string_view frame) {
        description.text += '\n';
        description.text += frame;
    };
    for (size_t i = 0; i < shown; ++i) addFrame(frames[i]);
    if (period > 0) {
        // One round is already written out in full, so it is taken off: 6 frames with period 2
        // give 2 more times.
        const size_t times = repeated / period - 1;
        const std::string what = period == 1 ? std::string("call") : base::Format("{0} calls", period);
        addFrame(base::Format("  ... the same {0} repeated {1} more times", what, times));
    }
    // Goes on after the repeated part with the frames that led into the recursion; without a
    // pattern this writes them all.
    for (size_t i = period == 0 ? 0 : repeated; i < frames.size(); ++i) addFrame(frames[i]);
    return description;
}

void StackOverflowReport::SetLinePrefix(std::string prefix) {
    linePrefix = std::move(prefix);
    StoreLine(linePrefix +
              OverflowMessage(lastMethods.empty() ? std::string("the game's script") : lastMethods) + "\n");
}

void StackOverflowReport::Install() {
    static std::once_flag once;
    std::call_once(once, [] {
        // The calling thread is recorded as the main one, so the first call has to come from
        // there, and after the runtime has set its own SIGSEGV handler, which sigaction below
        // saves for passing faults on.
        mainThread = pthread_self();
        pthread_attr_t attributes;
        if (pthread_getattr_np(pthread_self(), &attributes) == 0) {
            void* low = nullptr;
            size_t size = 0;
            if (pthread_attr_getstack(&attributes, &low, &size) == 0)
                stackLow = reinterpret_cast<uintptr_t>(low);
            pthread_attr_destroy(&attributes);
        }
        // Makes a default line unless one was set earlier. This and the stack bounds come before
        // sigaction, as the handler may run from then on.
        if (!currentLine.load()) SetCycleMethods({});
        struct sigaction action {};
        action.sa_sigaction = OnFault;
        // With the stack used up there is no room for a handler's frame, so SA_ONSTACK asks for
        // the thread's alternate signal stack.
        action.sa_flags = SA_SIGINFO | SA_ONSTACK | SA_RESTART;
        sigemptyset(&action.sa_mask);
        ::sigaction(SIGSEGV, &action, &runtimeHandler);
    });
}

void StackOverflowReport::SetCycleMethods(const std::vector<std::string>& names) {
    std::string methods;
    for (const std::string& name : names) methods += (methods.empty() ? "" : ", ") + name;
    lastMethods = methods;
    // The prefix is passed by value, so handing linePrefix to the function that assigns it works
    // on a copy and leaves it as it was; the call serves to rebuild the line.
    SetLinePrefix(linePrefix);
}

}  // namespace rovane::script
