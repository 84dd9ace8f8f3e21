#include <cstdio>

#include "app/commands.h"

namespace app {

// Not built yet: the verb exists so that the command line is complete.
void AddDemoCommand(CLI::App& cli, VerbAction& action) {
    auto* command = cli.add_subcommand("demo", "run the demo: build sample content, serve it, update a fresh device and play");
    command->allow_extras();
    command->callback([&action] {
        action = [] {
            std::fprintf(stderr, "rovane: demo is not available in this build yet\n");
            return 1;
        };
    });
}

}  // namespace app
