#include <cstdio>
#include <exception>

#include "app/commands.h"

namespace app {

int Guarded(const std::function<int()>& body) {
    try {
        return body();
    } catch (const std::exception& error) {
        std::fprintf(stderr, "rovane: %s\n", error.what());
        return 1;
    }
}

}  // namespace app

int main(int argc, char** argv) {
    CLI::App cli{"Rovane: the native shell of a mobile game (launcher, hot-fix host, services)", "rovane"};
    cli.require_subcommand(1);
    app::VerbAction action;
    app::AddDemoCommand(cli, action);
    app::AddRunCommand(cli, action);
    app::AddServeCommand(cli, action);
    app::AddBuildBundlesCommand(cli, action);
    app::AddPublishCommand(cli, action);
    app::AddEncryptCommand(cli, action);
    app::AddHashCommand(cli, action);
    app::AddInspectCommand(cli, action);
    app::AddDiffCommand(cli, action);
    app::AddNewCommand(cli, action);
    app::AddBuildCommand(cli, action);
    app::AddKeygenCommand(cli, action);
    app::AddVerifyCommand(cli, action);
    try {
        cli.parse(argc, argv);
    } catch (const CLI::ParseError& error) {
        int code = cli.exit(error);
        return code == 0 ? 0 : 2;
    }
    if (!action) return 2;
    return app::Guarded(action);
}
