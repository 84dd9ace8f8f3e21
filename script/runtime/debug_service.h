// Renders the calling thread's script call stack as text, one frame per line:
// "at Namespace.Type.Method (ParameterTypes) in File.cs:Line" — the file and
// line when the assembly was loaded with its symbol file, else
// "[IL_0012]". Native frames and the runtime's own wrappers are left out. One
// per domain; any attached thread.
#pragma once

#include <mono/metadata/appdomain.h>

#include <optional>
#include <string>
#include <vector>

namespace rovane::script {

struct StackFrame {
    std::string method;  // "Fixtures.StackProbe:Inner ()"
    std::optional<std::string> file;
    int line = 0;
    int ilOffset = -1;
};

class DebugService {
  public:
    explicit DebugService(MonoDomain* domain) : _domain(domain) {}

    std::vector<StackFrame> Frames() const;
    std::string GetStackTrace() const;
    // Frames as GetStackTrace() shows them.
    static std::string Describe(const std::vector<StackFrame>& frames);

  private:
    MonoDomain* _domain;
};

}  // namespace rovane::script
