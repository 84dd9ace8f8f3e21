#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "app/commands.h"
#include "formats/utility.h"

namespace rovane::app {

// `rovane hash FILE...`: "<hash>  <file>" per file, in the order given. The
// first file that cannot be read ends the verb with exit code 1.
void AddHashCommand(CLI::App& cli, VerbAction& action) {
    auto* command = cli.add_subcommand("hash", "print the content hash text of files");
    auto files = std::make_shared<std::vector<std::string>>();
    command->add_option("FILE", *files, "files to hash")->required();
    command->callback([&action, files] {
        action = [files] {
            for (const auto& file : *files) {
                std::string hash = formats::Utility::GetFileCRC32Hash(file);
                std::printf("%s  %s\n", hash.c_str(), file.c_str());
            }
            return 0;
        };
    });
}

}  // namespace rovane::app
