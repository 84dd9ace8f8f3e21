// What the script benchmarks share: the runtime started in the mode that
// ROVANE_SCRIPT_MODE names, the paths of the built assemblies, a domain with
// the test fixtures and the shell's set-up, and a main that runs the program
// once per execution mode (Mono starts once per process) when no mode is set.
#pragma once

#include <benchmark/benchmark.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <memory>
#include <string>

#include "base/files.h"
#include "bench/bench_support.h"
#include "script/hotfix/script_runtime_setup.h"
#include "script/runtime/domain.h"
#include "script/runtime/execution_mode.h"
#include "script/runtime/runtime.h"

namespace rovane::bench {

inline std::string Managed(const std::string& name) {
    return std::string(ROVANE_BINARY_DIR) + "/managed/" + name;
}

inline script::ExecutionMode Mode() {
    const char* text = std::getenv("ROVANE_SCRIPT_MODE");
    return script::ParseExecutionMode(text ? text : "interpreter")
        .value_or(script::ExecutionMode::Interpreter);
}

inline void StartRuntime() {
    script::RuntimeSettings settings;
    settings.mode = Mode();
    settings.managedFolder = std::string(ROVANE_BINARY_DIR) + "/managed";
    script::Runtime::Configure(settings);
    script::Runtime::Get();
}

// One domain for the process: the fixtures loaded, the script runtime set up.
inline script::Domain& SetUpScriptDomain() {
    static std::shared_ptr<script::Domain> domain = [] {
        StartRuntime();
        auto made = script::Domain::Create("Bench");
        made->LoadAssembly(*base::ReadFile(Managed("ScriptFixtures.dll")));
        script::ScriptRuntimeSetup::InitializeScriptRuntime(*made);
        return made;
    }();
    return *domain;
}

// `registerBenchmarks`, when given, runs in each mode's process before the benchmarks are chosen.
inline int RunPerMode(int argc, char** argv, void (*registerBenchmarks)() = nullptr) {
    if (std::getenv("ROVANE_SCRIPT_MODE") == nullptr) {
        int status = 0;
        for (const char* mode : {"interpreter", "jit"}) {
            pid_t child = fork();
            if (child == 0) {
                setenv("ROVANE_SCRIPT_MODE", mode, 1);
                execv("/proc/self/exe", argv);
                _exit(127);
            }
            int childStatus = 0;
            waitpid(child, &childStatus, 0);
            if (!WIFEXITED(childStatus) || WEXITSTATUS(childStatus) != 0) status = 1;
        }
        return status;
    }
    if (registerBenchmarks != nullptr) registerBenchmarks();
    return bench::InterleavedMain(argc, argv);
}

}  // namespace rovane::bench
