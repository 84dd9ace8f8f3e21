#include <cstdio>

#include "app/commands.h"

namespace app {

// Not built yet: the verb exists so that the command line is complete.
void AddRunCommand(CLI::App& cli, VerbAction& action) {
    auto* command = cli.add_subcommand("run", "run the launcher and the game");
    command->allow_extras();
    command->callback([&action] {
        action = [] {
            std::fprintf(stderr, "rovane: run is not available in this build yet\n");
            return 1;
        };
    });
}

}  // namespace app
