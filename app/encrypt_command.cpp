// `rovane encrypt --key-file F IN OUT`: the development-time conversion of the
// game assembly into its shipped, encrypted form. The key text comes from the
// key file (one trailing line break dropped) or, without --key-file, from
// ROVANE_HOTFIX_KEY; it is never taken from the command line, where other users
// and shell histories would see it, and never printed.
#include <cstdio>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>

#include "app/commands.h"
#include "base/log.h"
#include "script/hotfix/crypto_helper.h"
#include "script/hotfix/dll_mgr.h"
#include "tools/build/content_build.h"

namespace rovane::app {
namespace {

struct EncryptOptions {
    std::string keyFile;
    std::string input;
    std::string output;
};

// Holds the error lines that the helpers log while the command runs, so that the
// command reports one line of its own instead of the engine log's output.
class ErrorCollector : public base::LogSink {
  public:
    void Write(const base::LogEntry& entry) override {
        if (entry.level != base::LogLevel::Info && _first.empty()) _first = entry.text;
    }
    const std::string& First() const { return _first; }

  private:
    std::string _first;
};

int Fail(const std::string& why) {
    std::fprintf(stderr, "rovane: encrypt: %s\n", why.c_str());
    return 1;
}

int RunEncrypt(const EncryptOptions& options) {
    std::optional<std::string> key;
    if (!options.keyFile.empty()) {
        try {
            key = tools::ReadKeyFile(options.keyFile);
        } catch (const std::runtime_error& error) {
            return Fail(error.what());
        }
    } else {
        key = script::DLLMgr::KeyFromEnvironment();
        if (!key) {
            std::fprintf(stderr, "rovane: encrypt: give --key-file or set %s\n",
                         script::DLLMgr::KEY_VARIABLE);
            return 2;
        }
    }
    if (!script::CryptoHelper::IsValidKey(*key)) {
        return Fail("the key must be 16, 24 or 32 bytes of UTF-8 text");
    }
    auto plain = script::DLLMgr::FileToByte(options.input);
    if (!plain) return Fail("cannot read " + options.input);

    auto collector = std::make_shared<ErrorCollector>();
    base::Debug::AddSink(collector);
    auto encrypted = script::CryptoHelper::AesEncrypt(*plain, *key);
    base::Debug::RemoveSink(collector);
    if (!encrypted) return Fail(collector->First().empty() ? "encryption failed" : collector->First());

    if (!script::DLLMgr::ByteToFile(*encrypted, options.output))
        return Fail("cannot write " + options.output);
    return 0;
}

}  // namespace

void AddEncryptCommand(CLI::App& cli, VerbAction& action) {
    auto options = std::make_shared<EncryptOptions>();
    auto* command = cli.add_subcommand("encrypt", "encrypt the game assembly for shipping (AES-ECB, PKCS#7)");
    command->add_option("--key-file", options->keyFile,
                        "file holding the key text (else the environment variable ROVANE_HOTFIX_KEY)");
    command->add_option("IN", options->input, "the plain assembly")->required();
    command->add_option("OUT", options->output, "the encrypted file to write")->required();
    command->callback([&action, options] { action = [options] { return RunEncrypt(*options); }; });
}

}  // namespace rovane::app
