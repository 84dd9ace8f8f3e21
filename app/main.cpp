/*
 * Runs one command line: the Add functions register their subcommands on one parser, the callback
 * of the chosen one stores its work in the shared action, and main starts that work only after
 * parsing has ended. Guarded turns a thrown standard exception into one line on stderr and exit
 * code 1.
 */
#include <cstdio>
#include <exception>

#include "app/commands.h"

namespace rovane::app {

int Guarded(const std::function<int()>& body) {
    try {
        return body();
    } catch (const std::exception& error) {
        std::fprintf(stderr, "rovane: %s\n", error.what());
        return 1;
    }
}

}  // namespace rovane::app

int main(int argc, char** argv) {
    CLI::App cli{"Rovane: the native shell of a mobile game (launcher, hot-fix host, services)", "rovane"};
    cli.require_subcommand(1);
    rovane::app::VerbAction action;
    rovane::app::AddDemoCommand(cli, action);
    rovane::app::AddRunCommand(cli, action);
    rovane::app::AddServeCommand(cli, action);
    rovane::app::AddBuildBundlesCommand(cli, action);
    rovane::app::AddPublishCommand(cli, action);
    rovane::app::AddEncryptCommand(cli, action);
    rovane::app::AddHashCommand(cli, action);
    rovane::app::AddInspectCommand(cli, action);
    rovane::app::AddDiffCommand(cli, action);
    rovane::app::AddNewCommand(cli, action);
    rovane::app::AddBuildCommand(cli, action);
    rovane::app::AddKeygenCommand(cli, action);
    rovane::app::AddVerifyCommand(cli, action);
    try {
        cli.parse(argc, argv);
    } catch (const CLI::ParseError& error) {
        // A request for help also arrives as a ParseError, for which exit returns 0. Other codes
        // become 2, which keeps a wrong command line apart from a failed run.
        int code = cli.exit(error);
        return code == 0 ? 0 : 2;
    }
    if (!action) return 2;
    return rovane::app::Guarded(action);
}
