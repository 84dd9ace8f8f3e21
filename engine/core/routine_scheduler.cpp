/*
 * Advances routines through records that the scheduler owns and handles observe weakly. Start()
 * adds a record and passes it to Step(), as Tick() does later while the record is running. Step()
 * calls MoveNext() on the top of the stack and turns the yielded value into a push, a wait on an
 * operation, a resume time or a pause until the next tick. Stop() and StopAll() mark a record and
 * drop its stack; during a step, Step() drops it on the way out. Ended records stay listed until
 * Compact() runs with no Tick or Start in progress.
 */
#include "engine/core/routine_scheduler.h"

#include <algorithm>
#include <exception>
#include <limits>

#include "base/log.h"

namespace rovane::engine {

namespace detail {

struct RoutineRecord {
    // Outermost first; the back is the routine advanced next.
    std::vector<std::shared_ptr<IEnumerator>> stack;
    const Behaviour* owner = nullptr;
    std::shared_ptr<AsyncOperation> waitingOn;
    // Minus infinity means no timed wait, as it lies below any game time that Step() compares it
    // with.
    double resumeAt = -std::numeric_limits<double>::infinity();
    bool stopped = false;
    bool finished = false;
    // Inside MoveNext: the stack must not be released yet.
    bool stepping = false;
    // The frame whose Tick it skips: the one it was started in.
    int64_t startFrame = -1;

    bool Running() const { return !stopped && !finished; }
    void Release() {
        if (stepping) return;
        // Innermost first, as the routines would have ended.
        while (!stack.empty()) stack.pop_back();
        waitingOn.reset();
    }
};

}  // namespace detail

bool RoutineHandle::IsRunning() const {
    auto record = _record.lock();
    return record && record->Running();
}

RoutineScheduler::RoutineScheduler(std::function<double()> gameTime, std::function<int64_t()> frame)
    : _gameTime(std::move(gameTime)), _frame(std::move(frame)) {}

RoutineScheduler::~RoutineScheduler() = default;

RoutineHandle RoutineScheduler::Start(std::shared_ptr<IEnumerator> routine, Behaviour* owner) {
    if (!routine) return {};
    auto record = std::make_shared<detail::RoutineRecord>();
    record->stack.push_back(std::move(routine));
    record->owner = owner;
    if (_frame) record->startFrame = _frame();
    _records.push_back(record);
    // The first step may itself start routines. While the count is raised, a nested Start() does
    // not compact _records, which an outer Tick() may be walking by index.
    ++_ticking;
    Step(*record);
    --_ticking;
    if (_ticking == 0) Compact();
    return RoutineHandle(record);
}

void RoutineScheduler::Stop(const RoutineHandle& handle) {
    auto record = handle._record.lock();
    if (!record || !record->Running()) return;
    record->stopped = true;
    record->Release();
}

void RoutineScheduler::StopAll(const Behaviour* owner) {
    if (owner == nullptr) return;
    // Works on a copy because releasing a stack runs destructors of routine locals, and these may
    // start routines and so grow _records.
    for (auto& record : std::vector<std::shared_ptr<detail::RoutineRecord>>(_records)) {
        if (record->owner == owner && record->Running()) {
            record->stopped = true;
            record->Release();
        }
    }
}

bool RoutineScheduler::IsOwnedBy(const RoutineHandle& handle, const Behaviour* owner) const {
    auto record = handle._record.lock();
    return record && record->owner == owner;
}

void RoutineScheduler::Tick() {
    ++_ticking;
    // Routines started during the tick, or earlier in this frame, had their
    // first step at start.
    const size_t count = _records.size();
    const int64_t frame = _frame ? _frame() : -1;
    for (size_t i = 0; i < count; ++i) {
        // Holds its own reference: a step may start routines, and the growing vector may then move
        // its elements.
        auto record = _records[i];
        if (record->Running() && (frame < 0 || record->startFrame != frame)) Step(*record);
    }
    --_ticking;
    if (_ticking == 0) Compact();
}

size_t RoutineScheduler::RunningCount() const {
    return static_cast<size_t>(std::count_if(_records.begin(), _records.end(),
                                             [](const auto& record) { return record->Running(); }));
}

void RoutineScheduler::Step(detail::RoutineRecord& record) {
    if (record.stepping) return;
    record.stepping = true;
    // One pass is one MoveNext(). The loop repeats after a push or a pop, so entering or leaving a
    // nested routine costs no frame.
    while (record.Running()) {
        if (record.waitingOn) {
            if (!record.waitingOn->IsDone()) break;
            record.waitingOn.reset();
        }
        if (record.resumeAt > _gameTime()) break;
        record.resumeAt = -std::numeric_limits<double>::infinity();

        // This copy keeps the enumerator alive through MoveNext() and Current(), whatever happens
        // to the stack.
        std::shared_ptr<IEnumerator> top = record.stack.back();
        bool more = false;
        try {
            more = top->MoveNext();
        } catch (const std::exception& error) {
            base::Debug::LogException(error);
            record.finished = true;
            break;
        } catch (...) {
            base::Debug::LogException("unknown exception in a routine");
            record.finished = true;
            break;
        }
        // The routine may have stopped itself inside MoveNext(); its yielded value is then
        // ignored.
        if (!record.Running()) break;
        if (!more) {
            // A finished nested routine hands control back to its parent at once.
            record.stack.pop_back();
            if (record.stack.empty()) record.finished = true;
            continue;
        }
        RoutineValue value = top->Current();
        if (auto* nested = std::get_if<std::shared_ptr<IEnumerator>>(&value)) {
            if (*nested) {
                record.stack.push_back(std::move(*nested));
                continue;  // a nested routine takes its first step at once
            }
        } else if (auto* operation = std::get_if<std::shared_ptr<AsyncOperation>>(&value)) {
            record.waitingOn = std::move(*operation);
        } else if (auto* wait = std::get_if<WaitForSeconds>(&value)) {
            // A wait of 1 second yielded at game time 5.0 sets 6.0. Ticks before that break at the
            // check above, and one at exactly 6.0 goes on because the comparison is strict.
            record.resumeAt = _gameTime() + wait->seconds;
        }
        break;  // resume at the next tick
    }
    record.stepping = false;
    // Makes up for a Release() that did nothing while stepping was set.
    if (!record.Running()) record.Release();
}

void RoutineScheduler::Compact() {
    _records.erase(std::remove_if(_records.begin(), _records.end(),
                                  [](const auto& record) { return !record->Running(); }),
                   _records.end());
}

}  // namespace rovane::engine
