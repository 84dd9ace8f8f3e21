#include "script/runtime/debugger_agent.h"

#include <mono/jit/jit.h>

#include <charconv>
#include <stdexcept>

#include "base/format.h"

namespace rovane::script {

void DebuggerAgent::Configure(const std::string& address, bool wait) {
    if (address.rfind(std::string(LOOPBACK) + ":", 0) != 0) {
        throw std::invalid_argument(
            base::Format("the debugger listens on {0} only, not on {1}", LOOPBACK, address));
    }
    std::string option = base::Format("--debugger-agent=transport=dt_socket,server=y,address={0},suspend={1}",
                                      address, wait ? "y" : "n");
    char* options[] = {option.data()};
    mono_jit_parse_options(1, options);
}

DebuggerAgent::Request DebuggerAgent::Parse(const std::string& text) {
    const size_t colon = text.rfind(':');
    const std::string host = colon == std::string::npos ? "" : text.substr(0, colon);
    const std::string portText = colon == std::string::npos ? text : text.substr(colon + 1);
    int port = 0;
    const auto [end, error] = std::from_chars(portText.data(), portText.data() + portText.size(), port);
    if (portText.empty() || error != std::errc() || end != portText.data() + portText.size() || port < 1 ||
        port > 65535) {
        throw std::invalid_argument(
            base::Format("\"{0}\" is no debugger port (PORT or HOST:PORT, PORT 1 to 65535)", text));
    }
    Request request;
    request.address = base::Format("{0}:{1}", LOOPBACK, port);
    if (!host.empty() && host != LOOPBACK && host != "localhost") {
        request.warning = base::Format(
            "the script debugger listens on {0} only, not on {1} (its protocol has no "
            "authentication); attach to {2}",
            LOOPBACK, host, request.address);
    }
    return request;
}

}  // namespace rovane::script
