// RequestHeadCheck: whether the head of an HTTP/1.1 request (its request
// line and header fields, up to and with the empty line) is one that RFC 9112
// says a server must reject with 400 (Bad Request) and a closed connection:
// a malformed request line; a field line that starts with whitespace (an
// obsolete line folding, or whitespace after the request line); whitespace
// between a field name and its colon; a field name that is no token; a
// control character in a field value; a Content-Length that is not one
// plain number (a negative or 19-digit one, or several different ones);
// Transfer-Encoding beside Content-Length, in HTTP/1.0, or not ending with
// chunked; an
// HTTP/1.1 request without one Host field. Lines end with CRLF or a bare LF;
// empty lines before the request line are ignored, as the RFC allows.
// Plain functions; any thread.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace rovane::tools {

struct RequestHeadCheck {
    // The length of the head at the start of `bytes` (with leading empty
    // lines and the final empty line), or absent while it is incomplete.
    static std::optional<size_t> HeadLength(std::string_view bytes);
    // Why the head must be rejected; absent when it may be served.
    static std::optional<std::string> Problem(std::string_view head);
};

}  // namespace rovane::tools
