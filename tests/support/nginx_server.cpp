/*
 * Runs a real nginx as a child process on a loopback port. Start picks a free port and passes it
 * to TryStart, which writes the configuration, spawns the process and polls until it accepts
 * connections or exits. _pid tells the other methods whether a server is running; it is set only
 * after a successful start, and Stop clears it.
 */
#include "tests/support/nginx_server.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <signal.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <stdexcept>
#include <thread>
#include <vector>

#include "base/format.h"

extern char** environ;

namespace rovane::test_support {
namespace {

sockaddr_in Loopback(int port) {
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(static_cast<uint16_t>(port));
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    return address;
}

void ReplaceAll(std::string& text, const std::string& token, const std::string& value) {
    // The search goes on behind the inserted value, so a value that contains the token cannot
    // cause an endless loop.
    for (size_t at = text.find(token); at != std::string::npos; at = text.find(token, at + value.size()))
        text.replace(at, token.size(), value);
}

std::string Configuration(const std::string& prefix, const std::string& root, int port,
                          const std::string& serverBlock) {
    std::string block = serverBlock;
    if (block.empty()) {
        block =
            "  default_type application/octet-stream;\n"
            "  sendfile on;\n"
            "  keepalive_requests 1000000;\n"
            "  keepalive_timeout 60s;\n"
            "  server {\n"
            "    listen 127.0.0.1:@PORT@;\n"
            "    root @ROOT@;\n"
            "    location / { }\n"
            "  }\n";
    }
    ReplaceAll(block, "@PORT@", std::to_string(port));
    ReplaceAll(block, "@ROOT@", root);
    ReplaceAll(block, "@PREFIX@", prefix);
    // A test's own block gets an access log to look at.
    return base::Format(
        "daemon off;\n"
        "master_process off;\n"
        "worker_processes 1;\n"
        "pid {0}/nginx.pid;\n"
        "error_log {0}/error.log;\n"
        "events {{ worker_connections 1024; }}\n"
        "http {{\n"
        "  access_log {1};\n"
        "  client_body_temp_path {0}/body;\n"
        "  proxy_temp_path {0}/proxy;\n"
        "  fastcgi_temp_path {0}/fastcgi;\n"
        "  uwsgi_temp_path {0}/uwsgi;\n"
        "  scgi_temp_path {0}/scgi;\n"
        "{2}"
        "}}\n",
        prefix, serverBlock.empty() ? std::string("off") : prefix + "/access.log", block);
}

}  // namespace

int PickFreePort() {
    int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    if (fd < 0) throw std::runtime_error("Cannot create a socket");
    // Port 0 lets the system choose, and getsockname reads the choice back. The port is free again
    // after the close, so another process may take it before nginx does.
    sockaddr_in address = Loopback(0);
    socklen_t length = sizeof(address);
    if (::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof(address)) != 0 ||
        ::getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length) != 0) {
        ::close(fd);
        throw std::runtime_error("Cannot pick a loopback port");
    }
    int port = ntohs(address.sin_port);
    ::close(fd);
    return port;
}

bool Accepts(int port) {
    int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    if (fd < 0) return false;
    sockaddr_in address = Loopback(port);
    bool connected = ::connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof(address)) == 0;
    ::close(fd);
    return connected;
}

// The folder is made absolute because nginx resolves a relative root against its prefix, not
// against the test's working directory.
NginxServer::NginxServer(std::string folder, std::string serverBlock)
    : _folder(std::filesystem::absolute(folder).string()), _serverBlock(std::move(serverBlock)) {}

NginxServer::~NginxServer() {
    Stop();
}

std::string NginxServer::BaseUrl() const {
    return base::Format("http://127.0.0.1:{0}/", _port);
}

std::string NginxServer::ErrorLog() const {
    return base::ReadFile(_prefix / "error.log").value_or("");
}

// With the default block the access log is off, so the result is empty.
std::string NginxServer::AccessLog() const {
    return base::ReadFile(_prefix / "access.log").value_or("");
}

bool NginxServer::TryStart(int port) {
    std::string config = _prefix / "nginx.conf";
    base::WriteFileAtomic(config, Configuration(_prefix.Path(), _folder, port, _serverBlock));
    std::string output = _prefix / "output.log";
    std::vector<std::string> arguments = {BINARY, "-p", _prefix.Path(),       "-c",
                                          config, "-e", _prefix / "error.log"};
    std::vector<char*> argv;
    // argv points into the strings of arguments, which must stay unchanged until the spawn; the
    // null pointer ends the list.
    for (auto& argument : arguments) argv.push_back(argument.data());
    argv.push_back(nullptr);

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, output.c_str(), O_WRONLY | O_CREAT | O_APPEND,
                                     0644);
    // The actions run in the order added: stdout is already the output file here, so stderr joins
    // it there. Appending keeps the output of earlier attempts.
    posix_spawn_file_actions_adddup2(&actions, STDOUT_FILENO, STDERR_FILENO);
    pid_t pid = -1;
    int spawned = posix_spawn(&pid, BINARY, &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    // posix_spawn returns its error number directly instead of setting errno.
    if (spawned != 0) throw std::runtime_error(base::Format("Cannot run {0}", BINARY));

    // nginx binds at start-up; it either accepts on the port soon or exits
    // (the port was taken meanwhile).
    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (std::chrono::steady_clock::now() < deadline) {
        int status = 0;
        // WNOHANG gives 0 while the child runs. Its pid means that it has exited and been reaped,
        // so nothing is left to kill and Start can try another port.
        if (::waitpid(pid, &status, WNOHANG) == pid) return false;
        if (Accepts(port)) {
            _pid = pid;
            _port = port;
            return true;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    ::kill(pid, SIGKILL);
    ::waitpid(pid, nullptr, 0);
    throw std::runtime_error("nginx did not start: " + ErrorLog());
}

int NginxServer::Start() {
    if (_pid > 0) return _port;
    // Only an early exit leads to another attempt, each with a new port; a failed spawn or a
    // timeout throws out of the loop.
    for (int attempt = 0; attempt < 5; ++attempt) {
        if (TryStart(PickFreePort())) return _port;
    }
    throw std::runtime_error("nginx did not start: " + ErrorLog());
}

void NginxServer::Stop() {
    // The wait below blocks until the process is gone. Clearing _pid then makes a second Stop do
    // nothing and lets Start launch a new server, usually on another port.
    if (_pid <= 0) return;
    ::kill(_pid, SIGTERM);
    ::waitpid(_pid, nullptr, 0);
    _pid = -1;
}

}  // namespace rovane::test_support
