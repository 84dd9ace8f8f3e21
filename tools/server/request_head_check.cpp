/*
 * Decides from raw bytes where a request head ends and whether it breaks the rules of HTTP/1.1
 * message syntax. HeadLength looks only for the empty line that closes the head, so it can be
 * asked again as more bytes arrive. Problem then splits that head into lines, takes the request
 * line apart, and walks the fields while collecting what the final framing and Host checks need.
 * Both skip leading empty lines through the same helper, so they agree on where the request line
 * starts. No state outlives a call.
 */
#include "tools/server/request_head_check.h"

#include <algorithm>
#include <vector>

#include "base/utf8.h"

namespace rovane::tools {
namespace {

bool IsTokenChar(unsigned char c) {
    if ((c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z')) return true;
    // The view leaves out the literal's closing NUL, so a NUL byte is not taken for a token
    // character.
    return std::string_view("!#$%&'*+-.^_`|~").find(static_cast<char>(c)) != std::string_view::npos;
}

bool IsToken(std::string_view text) {
    return !text.empty() && std::all_of(text.begin(), text.end(),
                                        [](char c) { return IsTokenChar(static_cast<unsigned char>(c)); });
}

bool IsWhitespace(char c) {
    return c == ' ' || c == '\t';
}

std::string_view TrimWhitespace(std::string_view text) {
    while (!text.empty() && IsWhitespace(text.front())) text.remove_prefix(1);
    while (!text.empty() && IsWhitespace(text.back())) text.remove_suffix(1);
    return text;
}

// The elements of a comma-separated field value, trimmed (empty ones kept).
std::vector<std::string_view> Elements(std::string_view value) {
    // Holds at least one element even for an empty value, so callers may use back(). "5, 5" gives
    // "5" and "5"; "a," gives "a" and an empty element.
    std::vector<std::string_view> elements;
    size_t start = 0;
    while (true) {
        size_t comma = value.find(',', start);
        elements.push_back(TrimWhitespace(
            value.substr(start, comma == std::string_view::npos ? std::string_view::npos : comma - start)));
        if (comma == std::string_view::npos) break;
        start = comma + 1;
    }
    return elements;
}

// Skips the empty lines a client may send before a request line.
size_t LeadingEmptyLines(std::string_view bytes) {
    // at never passes the size, and substr at exactly the size gives an empty view instead of
    // throwing, so running out of bytes ends the loop.
    size_t at = 0;
    while (true) {
        if (bytes.substr(at, 2) == "\r\n") {
            at += 2;
        } else if (bytes.substr(at, 1) == "\n") {
            at += 1;
        } else {
            return at;
        }
    }
}

}  // namespace

// "GET / HTTP/1.1" with two CRLFs gives 14 + 2 + 2 = 18. Input holding nothing but empty lines
// counts as incomplete.
std::optional<size_t> RequestHeadCheck::HeadLength(std::string_view bytes) {
    size_t at = LeadingEmptyLines(bytes);
    while (true) {
        size_t end = bytes.find('\n', at);
        if (end == std::string_view::npos) return std::nullopt;
        std::string_view line = bytes.substr(at, end - at);
        if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
        at = end + 1;
        if (line.empty()) return at;
    }
}

// Reads the whole view as head, so body bytes left on the end would be judged as field lines.
// Returns the first problem met.
std::optional<std::string> RequestHeadCheck::Problem(std::string_view head) {
    head.remove_prefix(LeadingEmptyLines(head));
    std::vector<std::string_view> lines;
    size_t at = 0;
    while (at < head.size()) {
        size_t end = head.find('\n', at);
        if (end == std::string_view::npos) end = head.size();
        std::string_view line = head.substr(at, end - at);
        if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
        // One CR before the LF is already removed, so whatever CR remains is not part of a line
        // ending; CR CR LF is refused too.
        if (line.find('\r') != std::string_view::npos) return "a bare CR in the head";
        lines.push_back(line);
        at = end + 1;
    }
    while (!lines.empty() && lines.back().empty()) lines.pop_back();
    if (lines.empty()) return "no request line";

    const std::string_view requestLine = lines.front();
    const size_t firstSpace = requestLine.find(' ');
    const size_t lastSpace = requestLine.rfind(' ');
    // Equal positions mean a single space, so one of the three parts is missing.
    if (firstSpace == std::string_view::npos || firstSpace == lastSpace) return "a malformed request line";
    const std::string_view method = requestLine.substr(0, firstSpace);
    // Extra spaces end up in the target: "GET /a b HTTP/1.1" yields "/a b", which the character
    // check below refuses.
    const std::string_view target = requestLine.substr(firstSpace + 1, lastSpace - firstSpace - 1);
    const std::string_view version = requestLine.substr(lastSpace + 1);
    if (!IsToken(method)) return "a malformed method";
    if (target.empty() ||
        std::any_of(target.begin(), target.end(), [](unsigned char c) { return c <= ' ' || c == 0x7f; }))
        return "a malformed request target";
    // The size test comes first so that indexes 5 to 7 exist. Only the form is checked, so
    // "HTTP/2.0" passes.
    if (version.size() != 8 || version.substr(0, 5) != "HTTP/" || version[5] < '0' || version[5] > '9' ||
        version[6] != '.' || version[7] < '0' || version[7] > '9')
        return "a malformed HTTP version";

    int hosts = 0;
    bool hasTransferEncoding = false;
    std::string lastCoding;
    std::optional<std::string_view> contentLength;
    for (size_t i = 1; i < lines.size(); ++i) {
        const std::string_view line = lines[i];
        // Trailing empty lines were dropped above, so this one has a field after it. The test must
        // also precede line.front().
        if (line.empty()) return "an empty line inside the head";
        if (IsWhitespace(line.front()))
            return "a field line that starts with whitespace (obsolete line folding)";
        const size_t colon = line.find(':');
        if (colon == std::string_view::npos) return "a field line without a colon";
        const std::string_view name = line.substr(0, colon);
        if (IsWhitespace(name.back())) return "whitespace between a field name and its colon";
        if (!IsToken(name)) return "a malformed field name";
        const std::string_view value = TrimWhitespace(line.substr(colon + 1));
        // Taking the byte as unsigned lets values from 0x80 up pass; as signed chars they would
        // compare below a space.
        if (std::any_of(value.begin(), value.end(),
                        [](unsigned char c) { return (c < ' ' && c != '\t') || c == 0x7f; }))
            return "a control character in a field value";
        if (base::EqualsIgnoreCase(name, "Host")) ++hosts;
        if (base::EqualsIgnoreCase(name, "Content-Length")) {
            for (std::string_view element : Elements(value)) {
                // Eighteen digits at most keep the number within a signed 64-bit integer.
                if (element.empty() || element.size() > 18 ||
                    !std::all_of(element.begin(), element.end(), [](char c) { return c >= '0' && c <= '9'; }))
                    return "a Content-Length that is no plain number";
                // Compares text across repeated fields and list elements alike: "5, 5" passes,
                // while "5, 6" and even "5, 05" are refused.
                if (contentLength && *contentLength != element) return "different Content-Length values";
                contentLength = element;
            }
        }
        if (base::EqualsIgnoreCase(name, "Transfer-Encoding")) {
            hasTransferEncoding = true;
            auto codings = Elements(value);
            // A later field replaces an earlier one, so "gzip" followed by "chunked" in a second
            // field ends with chunked.
            lastCoding = std::string(codings.back());
        }
    }
    // Waits until all fields are read because the two may come in either order.
    if (hasTransferEncoding && contentLength) return "both Transfer-Encoding and Content-Length";
    if (hasTransferEncoding && version == "HTTP/1.0") return "Transfer-Encoding in an HTTP/1.0 request";
    if (hasTransferEncoding && !base::EqualsIgnoreCase(lastCoding, "chunked"))
        return "a transfer coding that does not end with chunked";
    if (hosts > 1) return "more than one Host field";
    if (hosts == 0 && version == "HTTP/1.1") return "an HTTP/1.1 request without a Host field";
    return std::nullopt;
}

}  // namespace rovane::tools
