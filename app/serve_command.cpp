#include <cstdio>

#include "app/commands.h"

namespace app {

// Not built yet: the verb exists so that the command line is complete.
void AddServeCommand(CLI::App& cli, VerbAction& action) {
    auto* command = cli.add_subcommand("serve", "serve a folder over HTTP for development downloads");
    command->allow_extras();
    command->callback([&action] {
        action = [] {
            std::fprintf(stderr, "rovane: serve is not available in this build yet\n");
            return 1;
        };
    });
}

}  // namespace app
