// Compiles a game project's C# sources (every .cs below its Scripts/ folder)
// into the game assembly "HotUpdateScripts.dll" and its symbol file, against
// the script API assembly, with the C# compiler mcs. Diagnostics are given as
// "FILE:LINE:COLUMN: error CS....: text", with FILE as the user named the
// project, so that editors can jump to them; stacks of script exceptions name
// the files the same way. The assembly is compiled again only when a source,
// the API assembly or the compiler's arguments changed (the compiler does not
// make the same bytes twice, and a changed assembly would make every device
// download it again). Any thread; one compile per project at a time.
#pragma once

#include <stdexcept>
#include <string>
#include <vector>

namespace rovane::tools {

struct ScriptBuild {
    std::string assembly;  // the plain assembly's path
    std::string symbols;   // its symbol file's path
    bool reused = false;   // nothing changed since the last compile
    std::vector<std::string> sources;
};

// The compiler failed: `diagnostics` are its errors (and warnings) as above.
class ScriptCompileError : public std::runtime_error {
  public:
    ScriptCompileError(std::string summary, std::vector<std::string> diagnostics)
        : std::runtime_error(std::move(summary)), diagnostics(std::move(diagnostics)) {}
    std::vector<std::string> diagnostics;
};

struct ScriptCompileOptions {
    std::string projectFolder;  // as the user named it (relative or absolute)
    std::string scriptsFolder = "Scripts";
    std::string outputFolder;  // where the assembly, symbols and the stamp go
    std::string apiAssembly;   // Rovane.Engine.dll
    std::string compiler = "mcs";
};

class ScriptCompiler {
  public:
    static constexpr const char* ASSEMBLY_NAME = "HotUpdateScripts";

    // Throws ScriptCompileError when the compiler reports errors (or cannot
    // run), std::runtime_error when there are no sources.
    static ScriptBuild Compile(const ScriptCompileOptions& options,
                               std::vector<std::string>* warnings = nullptr);

    // One compiler line in the form above; the line itself when it is not a
    // diagnostic.
    static std::string Diagnostic(const std::string& compilerLine);
};

}  // namespace rovane::tools
