// IUpdater: the receiver of the update controller's progress and messages,
// normally the update screen. Operations in slot order: OnStart, OnMessage,
// OnProgress, OnVersion, OnClear. The controller does not own its listener
// (it keeps a weak handle or a plain pointer that the listener clears).
// Main thread only.
#pragma once

#include <string>

namespace rovane::launcher {

class IUpdater {
  public:
    virtual ~IUpdater() = default;
    // A check starts (the screen hides its start button).
    virtual void OnStart() = 0;
    virtual void OnMessage(const std::string& msg) = 0;
    // 0 to 1.
    virtual void OnProgress(float progress) = 0;
    virtual void OnVersion(const std::string& ver) = 0;
    // The downloaded data was cleared (the screen shows its start button again).
    virtual void OnClear() = 0;
};

}  // namespace rovane::launcher
