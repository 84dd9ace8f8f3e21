// Lets the calling thread run script code for the life of the object: attaches
// it to the runtime (and makes `domain` its current domain) when it is not
// attached yet, and detaches it again at the end. A thread that is already
// attached (the main thread, an outer attachment) is left as it was. Create and
// destroy on the same thread; not copyable.
#pragma once

#include <mono/metadata/appdomain.h>

namespace rovane::script {

class ThreadAttachment {
  public:
    explicit ThreadAttachment(MonoDomain* domain);
    ~ThreadAttachment();
    ThreadAttachment(const ThreadAttachment&) = delete;
    ThreadAttachment& operator=(const ThreadAttachment&) = delete;

    // True when this object attached the thread (and will detach it).
    bool Attached() const { return _thread != nullptr; }
    static bool IsThreadAttached();

  private:
    MonoThread* _thread = nullptr;
};

}  // namespace rovane::script
