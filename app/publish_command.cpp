#include <cstdio>

#include "app/commands.h"

namespace app {

// Not built yet: the verb exists so that the command line is complete.
void AddPublishCommand(CLI::App& cli, VerbAction& action) {
    auto* command = cli.add_subcommand("publish", "write ver and res for the bundles of a folder");
    command->allow_extras();
    command->callback([&action] {
        action = [] {
            std::fprintf(stderr, "rovane: publish is not available in this build yet\n");
            return 1;
        };
    });
}

}  // namespace app
