// Checks a symbol file before the runtime reads it: it must be a Mono symbol
// file (what mcs -debug writes: the "MDB" format, version 50) whose header and
// tables lie inside the file, written for exactly the assembly being loaded
// (same module id). The runtime itself trusts such files, so a damaged or
// foreign one is refused here instead. Pure function; any thread.
#pragma once

#include <string_view>

namespace rovane::script {

class SymbolFile {
  public:
    // Throws ScriptException (System.BadImageFormatException) saying why the
    // symbols cannot be used. `moduleId` is the assembly's module id as the
    // runtime prints it ("6FF977DE-6DAD-4E17-9925-EB1F14AF5442").
    static void Validate(std::string_view symbols, std::string_view moduleId);
};

}  // namespace rovane::script
