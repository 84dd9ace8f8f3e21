// Script-runtime set-up shared by the script and hot-fix suites: the mode
// comes from ROVANE_SCRIPT_MODE ("jit" or "interpreter", the default), so that
// ctest runs every case once per mode (Mono starts once per process, and ctest
// runs each case in its own process). Also the paths of the C# assemblies
// built into the build tree.
#pragma once

#include <cstdlib>
#include <string>
#include <string_view>

#include "base/files.h"
#include "script/runtime/domain.h"
#include "script/runtime/execution_mode.h"
#include "script/runtime/runtime.h"

namespace rovane::test_support {

inline script::ExecutionMode ModeFromEnvironment() {
    const char* text = std::getenv("ROVANE_SCRIPT_MODE");
    auto mode = script::ParseExecutionMode(text ? text : "interpreter");
    return mode ? *mode : script::ExecutionMode::Interpreter;
}

inline std::string ManagedFile(std::string_view name) {
    return std::string(ROVANE_BINARY_DIR) + "/managed/" + std::string(name);
}

inline std::string ReadManaged(std::string_view name) {
    auto bytes = base::ReadFile(ManagedFile(name));
    return bytes ? *bytes : std::string();
}

// Starts the runtime (once per process) in the environment's mode.
inline script::Runtime& StartScriptRuntime() {
    script::RuntimeSettings settings;
    settings.mode = ModeFromEnvironment();
    settings.managedFolder = std::string(ROVANE_BINARY_DIR) + "/managed";
    script::Runtime::Configure(settings);
    return script::Runtime::Get();
}

// A new domain (the runtime started) with a fixture assembly loaded.
inline std::shared_ptr<script::Domain> FixtureDomain(std::string_view name = "Test",
                                                     std::string_view assembly = "ScriptFixtures.dll") {
    StartScriptRuntime();
    auto domain = script::Domain::Create(name);
    domain->LoadAssembly(ReadManaged(assembly));
    return domain;
}

}  // namespace rovane::test_support
