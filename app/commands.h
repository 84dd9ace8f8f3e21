// The verbs of the `rovane` command line. Each verb lives in its own
// <verb>_command.cpp and adds its sub-command to the application; its
// callback returns the process exit code (0 success, 1 failure with one line
// on stderr). CLI11 itself reports usage errors with exit code 2.
#pragma once

#include <CLI/CLI.hpp>
#include <functional>

namespace rovane::app {

// Set by a verb's parse callback; main runs it after parsing.
using VerbAction = std::function<int()>;

void AddDemoCommand(CLI::App& cli, VerbAction& action);
void AddRunCommand(CLI::App& cli, VerbAction& action);
void AddServeCommand(CLI::App& cli, VerbAction& action);
void AddBuildBundlesCommand(CLI::App& cli, VerbAction& action);
void AddPublishCommand(CLI::App& cli, VerbAction& action);
void AddEncryptCommand(CLI::App& cli, VerbAction& action);
void AddHashCommand(CLI::App& cli, VerbAction& action);
void AddInspectCommand(CLI::App& cli, VerbAction& action);
void AddDiffCommand(CLI::App& cli, VerbAction& action);
void AddNewCommand(CLI::App& cli, VerbAction& action);
void AddBuildCommand(CLI::App& cli, VerbAction& action);
void AddKeygenCommand(CLI::App& cli, VerbAction& action);
void AddVerifyCommand(CLI::App& cli, VerbAction& action);

// Runs a verb body, turning an escaping exception into exit code 1 with one
// line on stderr.
int Guarded(const std::function<int()>& body);

}  // namespace rovane::app
