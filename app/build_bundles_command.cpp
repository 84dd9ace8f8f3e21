#include <cstdio>

#include "app/commands.h"

namespace app {

// Not built yet: the verb exists so that the command line is complete.
void AddBuildBundlesCommand(CLI::App& cli, VerbAction& action) {
    auto* command = cli.add_subcommand("build-bundles", "pack a content project into bundles and the manifest bundle");
    command->allow_extras();
    command->callback([&action] {
        action = [] {
            std::fprintf(stderr, "rovane: build-bundles is not available in this build yet\n");
            return 1;
        };
    });
}

}  // namespace app
