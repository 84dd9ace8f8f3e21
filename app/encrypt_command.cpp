#include <cstdio>

#include "app/commands.h"

namespace app {

// Not built yet: the verb exists so that the command line is complete.
void AddEncryptCommand(CLI::App& cli, VerbAction& action) {
    auto* command = cli.add_subcommand("encrypt", "encrypt the game assembly for shipping");
    command->allow_extras();
    command->callback([&action] {
        action = [] {
            std::fprintf(stderr, "rovane: encrypt is not available in this build yet\n");
            return 1;
        };
    });
}

}  // namespace app
