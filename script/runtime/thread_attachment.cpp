#include "script/runtime/thread_attachment.h"

#include <mono/metadata/threads.h>

#include "script/runtime/runtime.h"

namespace rovane::script {

namespace {
// mono_thread_current() asserts on a thread that is not attached; the thread's
// current domain is null exactly then.
bool ThreadIsAttached() {
    return mono_domain_get() != nullptr;
}
}  // namespace

ThreadAttachment::ThreadAttachment(MonoDomain* domain) {
    Runtime::Get();
    if (!ThreadIsAttached()) _thread = mono_thread_attach(domain);
}

ThreadAttachment::~ThreadAttachment() {
    if (_thread != nullptr) mono_thread_detach(_thread);
}

bool ThreadAttachment::IsThreadAttached() {
    return Runtime::IsStarted() && ThreadIsAttached();
}

}  // namespace rovane::script
