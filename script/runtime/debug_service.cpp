#include "script/runtime/debug_service.h"

#include <mono/metadata/debug-helpers.h>
#include <mono/metadata/loader.h>
#include <mono/metadata/mono-debug.h>
#include <mono/metadata/object.h>

#include "base/format.h"

namespace rovane::script {
namespace {

struct Walk {
    MonoDomain* domain;
    std::vector<StackFrame> frames;
};

mono_bool Visit(MonoMethod* method, int32_t nativeOffset, int32_t ilOffset, mono_bool managed, void* data) {
    auto& walk = *static_cast<Walk*>(data);
    if (method == nullptr || !managed) return 0;
    char* name = mono_method_full_name(method, 1);
    StackFrame frame;
    frame.method = name ? name : "?";
    mono_free(name);
    // Wrappers (native-to-managed and back) have no place in a script's stack.
    if (frame.method.find("(wrapper") == 0) return 0;
    frame.ilOffset = ilOffset;
    if (ilOffset >= 0) {
        if (MonoDebugMethodInfo* info = mono_debug_lookup_method(method)) {
            if (MonoDebugSourceLocation* location = mono_debug_method_lookup_location(info, ilOffset)) {
                if (location->source_file != nullptr) frame.file = location->source_file;
                frame.line = static_cast<int>(location->row);
                mono_debug_free_source_location(location);
            }
        }
    }
    walk.frames.push_back(std::move(frame));
    return 0;
}

}  // namespace

std::vector<StackFrame> DebugService::Frames() const {
    Walk walk{_domain, {}};
    mono_stack_walk(&Visit, &walk);
    return walk.frames;
}

std::string DebugService::GetStackTrace() const {
    return Describe(Frames());
}

std::string DebugService::Describe(const std::vector<StackFrame>& frames) {
    std::string text;
    for (const StackFrame& frame : frames) {
        if (!text.empty()) text += "\n";
        text += "at " + frame.method;
        if (frame.file) {
            text += base::Format(" in {0}:{1}", *frame.file, frame.line);
        } else if (frame.ilOffset >= 0) {
            text += base::Format(" [IL_{0:x4}]", frame.ilOffset);
        }
    }
    return text;
}

}  // namespace rovane::script
