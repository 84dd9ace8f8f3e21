#include <pthread.h>
#include <signal.h>

#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>

#include "app/commands.h"
#include "tools/server/download_server.h"

namespace rovane::app {
namespace {

struct ServeOptions {
    std::string folder;
    std::string host = "127.0.0.1";
    int port = 7888;
    int64_t rate = 0;  // bytes per second per connection; 0: no limit
};

// Serves until SIGINT or SIGTERM. The signals are blocked before the server's
// threads start (they inherit the mask), so only sigwait here receives them.
int Serve(const ServeOptions& options) {
    sigset_t stopSignals;
    sigemptyset(&stopSignals);
    sigaddset(&stopSignals, SIGINT);
    sigaddset(&stopSignals, SIGTERM);
    pthread_sigmask(SIG_BLOCK, &stopSignals, nullptr);

    tools::DownloadServer server(options.folder);
    server.SetLogger([](const std::string& line) {
        std::printf("%s\n", line.c_str());
        std::fflush(stdout);
    });
    server.SetRateLimit(options.rate);
    server.Start(options.host, options.port);
    if (options.rate > 0) {
        std::printf("Serving %s on %s at %lld bytes per second per connection (Ctrl+C stops)\n",
                    options.folder.c_str(), server.BaseUrl().c_str(), static_cast<long long>(options.rate));
    } else {
        std::printf("Serving %s on %s (Ctrl+C stops)\n", options.folder.c_str(), server.BaseUrl().c_str());
    }
    std::fflush(stdout);
    int received = 0;
    sigwait(&stopSignals, &received);
    server.Stop();
    return 0;
}

}  // namespace

// `rovane serve DIR [--host H] [--port P] [--rate BYTES_PER_SECOND]`: the
// development download server, optionally as slow as a phone's network.
void AddServeCommand(CLI::App& cli, VerbAction& action) {
    auto* command = cli.add_subcommand("serve", "serve a folder over HTTP for development downloads");
    auto options = std::make_shared<ServeOptions>();
    command->add_option("DIR", options->folder, "folder to serve")->required();
    command->add_option("--host", options->host, "address to listen on")->capture_default_str();
    command->add_option("--port", options->port, "port to listen on (0: any free port)")
        ->capture_default_str()
        ->check(CLI::Range(0, 65535));
    command->add_option("--rate", options->rate, "bytes per second per connection (0: no limit)")
        ->type_name("BYTES_PER_SECOND")
        ->capture_default_str()
        ->check(CLI::Range(int64_t{0}, tools::DownloadServer::MAX_RATE));
    command->callback([&action, options] { action = [options] { return Serve(*options); }; });
}

}  // namespace rovane::app
