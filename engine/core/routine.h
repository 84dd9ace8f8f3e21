// A stepped routine written as a C++20 coroutine:
//
//   engine::Routine Fetch(std::shared_ptr<Request> request) {
//       co_yield engine::NextFrame{};        // resume next frame
//       co_yield request;                    // wait until the operation is done
//       co_yield Inner();                    // run a nested routine to its end
//       co_yield engine::WaitForSeconds{1};  // wait one second of game time
//   }
//
// The body starts at the first MoveNext(). Exceptions thrown by the body come
// out of MoveNext() (the scheduler logs them; a catching wrapper may turn them
// into callbacks). Reset() is not supported and throws std::logic_error.
// Destroying a Routine destroys its coroutine frame (locals are destructed).
// Parameters are copied into the frame only when taken by value: never pass
// references that do not outlive the routine. Main thread only.
#pragma once

#include <coroutine>
#include <exception>
#include <memory>
#include <type_traits>
#include <utility>

#include "engine/core/enumerator.h"

namespace rovane::engine {

class Routine final : public IEnumerator {
  public:
    struct promise_type {
        RoutineValue current;
        std::exception_ptr error;

        Routine get_return_object() {
            return Routine(std::coroutine_handle<promise_type>::from_promise(*this));
        }
        std::suspend_always initial_suspend() noexcept { return {}; }
        std::suspend_always final_suspend() noexcept { return {}; }
        void return_void() {}
        void unhandled_exception() { error = std::current_exception(); }

        std::suspend_always yield_value(NextFrame) {
            current = std::monostate{};
            return {};
        }
        std::suspend_always yield_value(WaitForSeconds wait) {
            current = wait;
            return {};
        }
        std::suspend_always yield_value(RoutineValue value) {
            current = std::move(value);
            return {};
        }
        std::suspend_always yield_value(Routine&& nested) {
            current = std::shared_ptr<IEnumerator>(std::make_shared<Routine>(std::move(nested)));
            return {};
        }
        template <typename T, std::enable_if_t<std::is_base_of_v<IEnumerator, T>, int> = 0>
        std::suspend_always yield_value(std::shared_ptr<T> nested) {
            current = std::shared_ptr<IEnumerator>(std::move(nested));
            return {};
        }
        template <typename T,
                  std::enable_if_t<std::is_base_of_v<AsyncOperation, T> && !std::is_base_of_v<IEnumerator, T>,
                                   int> = 0>
        std::suspend_always yield_value(std::shared_ptr<T> operation) {
            current = std::shared_ptr<AsyncOperation>(std::move(operation));
            return {};
        }
    };

    Routine(Routine&& other) noexcept : _handle(std::exchange(other._handle, {})) {}
    Routine& operator=(Routine&& other) noexcept;
    Routine(const Routine&) = delete;
    Routine& operator=(const Routine&) = delete;
    ~Routine() override;

    bool MoveNext() override;
    RoutineValue Current() override;
    void Reset() override;

    // True once the body has run to its end (or thrown).
    bool IsFinished() const;

    // Moves this routine into a shared_ptr, as the scheduler takes it.
    std::shared_ptr<IEnumerator> Share() && { return std::make_shared<Routine>(std::move(*this)); }

  private:
    explicit Routine(std::coroutine_handle<promise_type> handle) : _handle(handle) {}
    std::coroutine_handle<promise_type> _handle;
    bool _running = false;
};

}  // namespace rovane::engine
