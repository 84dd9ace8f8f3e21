#include <cstdio>

#include "app/commands.h"

namespace app {

// Not built yet: the verb exists so that the command line is complete.
void AddInspectCommand(CLI::App& cli, VerbAction& action) {
    auto* command = cli.add_subcommand("inspect", "show a version file, data file or bundle as JSON");
    command->allow_extras();
    command->callback([&action] {
        action = [] {
            std::fprintf(stderr, "rovane: inspect is not available in this build yet\n");
            return 1;
        };
    });
}

}  // namespace app
