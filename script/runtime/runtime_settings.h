// Settings of the one script runtime of the process, read when it starts.
// `managedFolder` holds the C# assemblies built with the project (the script
// API "Rovane.Engine.dll") and, below "aot/", the framework assemblies compiled
// ahead of time; empty means: the environment variable ROVANE_MANAGED_DIR, else
// "managed" beside or above the executable, else the build tree's folder.
#pragma once

#include <string>

#include "script/runtime/execution_mode.h"

namespace rovane::script {

struct RuntimeSettings {
    ExecutionMode mode = ExecutionMode::Interpreter;
    std::string managedFolder;
    // Load symbol files given with assemblies (call stacks with files and lines).
    bool debugSymbols = true;
    // Set ("127.0.0.1:PORT"): Mono's soft debugger agent listens there
    // (script/runtime/debugger_agent.h); `debugWait` holds the runtime's start until
    // a debugger has attached and resumed it.
    std::string debuggerAddress;
    bool debugWait = false;

    friend bool operator==(const RuntimeSettings&, const RuntimeSettings&) = default;
};

}  // namespace rovane::script
