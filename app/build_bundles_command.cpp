#include <cstdio>
#include <span>
#include <string>

#include "app/commands.h"
#include "formats/utility.h"
#include "tools/build/bundle_builder.h"

namespace rovane::app {

// `rovane build-bundles PROJECT OUT`: every bundle of the content project and
// the manifest bundle, with the content hash of each bundle in the manifest.
void AddBuildBundlesCommand(CLI::App& cli, VerbAction& action) {
    auto* command =
        cli.add_subcommand("build-bundles", "pack a content project into bundles and the manifest bundle");
    auto project = std::make_shared<std::string>();
    auto output = std::make_shared<std::string>();
    command->add_option("PROJECT", *project, "the content project (holds Assets/)")->required();
    command->add_option("OUT", *output, "the folder the bundles are written to")->required();
    command->callback([&action, project, output] {
        action = [project, output] {
            tools::BundleBuilder builder;
            builder.hashFile = [](const std::string& path) {
                return formats::Utility::GetFileCRC32Hash(path);
            };
            auto result = builder.Build(*project, *output);
            for (const auto& name : result.bundles) std::printf("%s\n", name.c_str());
            return 0;
        };
    });
}

}  // namespace rovane::app
