// The bridge to the app's Android side. CallStatic calls a static method of
// an Android class; off Android (here) the default implementation writes
// "AndroidJavaClass <class>.<method>(<args>)" to the engine log and records
// the call so that tests can observe it. SendMessage is the other direction:
// the Android side (or the command line) delivers a text to a method of a
// named scene object; it may be called from any thread and is delivered on
// the main thread at the start of the next frame to the handlers that the
// object's behaviours registered (Behaviour::RegisterMessage). Owned by the
// Engine.
#pragma once

#include <mutex>
#include <optional>
#include <string>
#include <vector>

namespace rovane::engine {

class Engine;

struct AndroidCall {
    std::string className;
    std::string methodName;
    std::vector<std::optional<std::string>> args;
};

class AndroidBridge {
  public:
    // The engine's player activity on the Android side, whose static methods
    // the shell calls.
    static constexpr const char* PLAYER_ACTIVITY_CLASS = "com.rovane.player.RovanePlayerActivity";

    explicit AndroidBridge(Engine& engine) : _engine(engine) {}
    virtual ~AndroidBridge() = default;
    AndroidBridge(const AndroidBridge&) = delete;
    AndroidBridge& operator=(const AndroidBridge&) = delete;

    // Arguments are texts or null. Main thread.
    virtual void CallStatic(const std::string& className, const std::string& methodName,
                            const std::vector<std::optional<std::string>>& args);
    // The calls made so far, in order.
    std::vector<AndroidCall> Calls() const;
    void ClearCalls();

    // Any thread. A missing object or handler is reported as a warning line
    // at delivery.
    void SendMessage(const std::string& objectName, const std::string& methodName, const std::string& text);

    // The text of a call as logged: texts in double quotes, null as null.
    static std::string Describe(const AndroidCall& call);

  protected:
    Engine& _engine;

  private:
    mutable std::mutex _mutex;
    std::vector<AndroidCall> _calls;
};

}  // namespace rovane::engine
