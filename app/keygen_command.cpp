// `rovane keygen --out NAME`: a new Ed25519 key pair for signed publications.
// NAME.key is the private key (readable by its owner only; keep it off the
// server) and NAME.pub the public key that launchers trust (`run
// --trust-key`). Existing files are never replaced, and no key text is printed.
#include <cstdio>
#include <memory>
#include <string>

#include "app/commands.h"
#include "base/format.h"
#include "tools/publish/signing_key.h"

namespace rovane::app {

void AddKeygenCommand(CLI::App& cli, VerbAction& action) {
    auto* command = cli.add_subcommand("keygen", "make an Ed25519 key pair for signed publications");
    auto name = std::make_shared<std::string>();
    command->add_option("--out", *name, "writes NAME.key (private, owner-only) and NAME.pub (public)")
        ->type_name("NAME")
        ->required();
    command->callback([&action, name] {
        action = [name] {
            auto key = tools::SigningKey::Generate();
            key.SaveFiles(*name);
            std::printf("%s\n",
                        base::Format("wrote {0}{1} (private: keep it secret) and {0}{2} (public), key {3}",
                                     *name, tools::SigningKey::PRIVATE_SUFFIX,
                                     tools::SigningKey::PUBLIC_SUFFIX, key.Fingerprint())
                            .c_str());
            return 0;
        };
    });
}

}  // namespace rovane::app
