#include <pthread.h>
#include <signal.h>

#include <cstdio>
#include <memory>
#include <string>

#include "app/commands.h"
#include "launcher/download_server.h"

namespace app {
namespace {

struct ServeOptions {
    std::string folder;
    std::string host = "127.0.0.1";
    int port = 7888;
};

// Serves until SIGINT or SIGTERM. The signals are blocked before the server's
// threads start (they inherit the mask), so only sigwait here receives them.
int Serve(const ServeOptions& options) {
    sigset_t stopSignals;
    sigemptyset(&stopSignals);
    sigaddset(&stopSignals, SIGINT);
    sigaddset(&stopSignals, SIGTERM);
    pthread_sigmask(SIG_BLOCK, &stopSignals, nullptr);

    Rovane::Core::DownloadServer server(options.folder);
    server.SetLogger([](const std::string& line) {
        std::printf("%s\n", line.c_str());
        std::fflush(stdout);
    });
    server.Start(options.host, options.port);
    std::printf("Serving %s on %s (Ctrl+C stops)\n", options.folder.c_str(), server.BaseUrl().c_str());
    std::fflush(stdout);
    int received = 0;
    sigwait(&stopSignals, &received);
    server.Stop();
    return 0;
}

}  // namespace

// `rovane serve DIR [--host H] [--port P]`: the development download server.
void AddServeCommand(CLI::App& cli, VerbAction& action) {
    auto* command = cli.add_subcommand("serve", "serve a folder over HTTP for development downloads");
    auto options = std::make_shared<ServeOptions>();
    command->add_option("DIR", options->folder, "folder to serve")->required();
    command->add_option("--host", options->host, "address to listen on")->capture_default_str();
    command->add_option("--port", options->port, "port to listen on (0: any free port)")
        ->capture_default_str()
        ->check(CLI::Range(0, 65535));
    command->callback([&action, options] {
        action = [options] { return Serve(*options); };
    });
}

}  // namespace app
