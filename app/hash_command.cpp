#include <cstdio>

#include "app/commands.h"

namespace app {

// Not built yet: the verb exists so that the command line is complete.
void AddHashCommand(CLI::App& cli, VerbAction& action) {
    auto* command = cli.add_subcommand("hash", "print the content hash text of files");
    command->allow_extras();
    command->callback([&action] {
        action = [] {
            std::fprintf(stderr, "rovane: hash is not available in this build yet\n");
            return 1;
        };
    });
}

}  // namespace app
