#include "tools/build/script_compiler.h"

#include <algorithm>
#include <filesystem>
#include <regex>
#include <sstream>

#include "base/files.h"
#include "base/format.h"
#include "formats/utility.h"
#include "tools/build/child_process.h"

namespace rovane::tools {

namespace {

namespace fs = std::filesystem;

constexpr const char* STAMP_FILE = "scripts.stamp";

// Every .cs file below `folder`, as `shownFolder`/relative path, in byte order.
std::vector<std::string> Sources(const std::string& folder, const std::string& shownFolder) {
    std::vector<std::string> sources;
    if (!fs::is_directory(folder)) return sources;
    for (const auto& entry : fs::recursive_directory_iterator(folder)) {
        if (!entry.is_regular_file() || entry.path().extension() != ".cs") continue;
        const std::string leaf = entry.path().filename().string();
        if (!leaf.empty() && leaf.front() == '.') continue;
        sources.push_back((fs::path(shownFolder) / entry.path().lexically_relative(folder)).generic_string());
    }
    std::sort(sources.begin(), sources.end());
    return sources;
}

// A hash of everything the compile depends on: its arguments, each source's
// name and bytes, the API assembly's bytes.
std::string InputsHash(const std::vector<std::string>& arguments, const std::vector<std::string>& sources,
                       const std::string& apiAssembly) {
    std::string inputs;
    for (const auto& argument : arguments) inputs += argument + '\0';
    for (const auto& source : sources) {
        inputs += source + '\0' + base::ReadFile(source).value_or("") + '\0';
    }
    inputs += base::ReadFile(apiAssembly).value_or("");
    return formats::Utility::GetMD5Hash(inputs);
}

// mcs names a folder in -pathmap as KEY=VALUE[,KEY=VALUE]: such characters
// in a folder name cannot be mapped.
bool Mappable(const std::string& text) {
    return text.find_first_of(",=") == std::string::npos;
}

}  // namespace

std::string ScriptCompiler::Diagnostic(const std::string& compilerLine) {
    static const std::regex FORM(R"(^(.+)\((\d+),(\d+)\): (error|warning) (CS\d+): (.*)$)");
    std::smatch match;
    if (!std::regex_match(compilerLine, match, FORM)) return compilerLine;
    return base::Format("{0}:{1}:{2}: {3} {4}: {5}", match[1].str(), match[2].str(), match[3].str(),
                        match[4].str(), match[5].str(), match[6].str());
}

ScriptBuild ScriptCompiler::Compile(const ScriptCompileOptions& options, std::vector<std::string>* warnings) {
    const std::string shownScripts =
        (fs::path(options.projectFolder) / options.scriptsFolder).generic_string();
    ScriptBuild build;
    build.sources = Sources(shownScripts, shownScripts);
    if (build.sources.empty()) {
        throw std::runtime_error(base::Format("{0} holds no C# sources (.cs files)", shownScripts));
    }
    base::CreateDirectories(options.outputFolder);
    build.assembly = options.outputFolder + "/" + ASSEMBLY_NAME + ".dll";
    build.symbols = build.assembly + ".mdb";

    std::vector<std::string> arguments = {
        options.compiler,           "-nologo", "-debug", "-target:library", "-out:" + build.assembly,
        "-r:" + options.apiAssembly};
    // Symbol files name sources as given here (relative to this process's
    // folder), stacks then name them as the user names the project.
    const std::string absoluteProject = fs::absolute(options.projectFolder).lexically_normal().string();
    const std::string shownProject = fs::path(options.projectFolder).lexically_normal().generic_string();
    if (fs::path(options.projectFolder).is_relative() && Mappable(absoluteProject) &&
        Mappable(shownProject)) {
        std::string key = absoluteProject;
        while (key.size() > 1 && key.back() == '/') key.pop_back();
        std::string value = shownProject;
        while (value.size() > 1 && value.back() == '/') value.pop_back();
        arguments.push_back("-pathmap:" + key + "=" + value);
    }
    arguments.insert(arguments.end(), build.sources.begin(), build.sources.end());

    const std::string stampPath = options.outputFolder + "/" + STAMP_FILE;
    const std::string stamp = InputsHash(arguments, build.sources, options.apiAssembly);
    if (base::ReadFile(stampPath) == stamp && base::FileExists(build.assembly) &&
        base::FileExists(build.symbols)) {
        build.reused = true;
        return build;
    }
    base::RemoveAll(stampPath);

    ChildResult compiled = RunChild(arguments);
    std::vector<std::string> errors;
    size_t errorCount = 0;
    // A line that is no diagnostic (such as the place of a symbol the
    // diagnostic names) belongs to the diagnostic before it.
    bool inWarning = false;
    std::istringstream lines(compiled.output);
    for (std::string line; std::getline(lines, line);) {
        if (line.empty() || line.rfind("Compilation ", 0) == 0) continue;
        const std::string shown = Diagnostic(line);
        if (shown.find(": warning CS") != std::string::npos) {
            inWarning = true;
        } else if (shown.find(": error CS") != std::string::npos) {
            inWarning = false;
            ++errorCount;
        }
        if (inWarning) {
            if (warnings) warnings->push_back(shown);
        } else {
            errors.push_back(shown);
        }
    }
    if (compiled.exitCode != 0 || !base::FileExists(build.assembly)) {
        if (errors.empty())
            errors.push_back(compiled.output.empty() ? "the compiler failed" : compiled.output);
        if (errorCount == 0) errorCount = 1;  // the compiler failed without saying where
        // The summary is made before the errors move into the exception.
        std::string summary = base::Format("the scripts in {0} did not compile ({1} {2})", shownScripts,
                                           errorCount, errorCount == 1 ? "error" : "errors");
        throw ScriptCompileError(std::move(summary), std::move(errors));
    }
    base::WriteFileAtomic(stampPath, stamp);
    return build;
}

}  // namespace rovane::tools
