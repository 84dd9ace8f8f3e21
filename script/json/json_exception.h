// The one failure type of the JSON mapper and its writer: malformed input, a
// value of the wrong kind, an unknown type, a misused writer. `Path()` says
// where in the document the failure sits ("$.items[2].name"); `what()` carries
// the path and the reason together. Plain value type; any thread.
#pragma once

#include <stdexcept>
#include <string>

namespace rovane::script {

class JsonException : public std::runtime_error {
  public:
    explicit JsonException(const std::string& reason, std::string path = "$")
        : std::runtime_error(path == "$" ? reason : "at " + path + ": " + reason),
          _reason(reason),
          _path(std::move(path)) {}

    const std::string& Reason() const { return _reason; }
    const std::string& Path() const { return _path; }

    // The same failure one level further out: `segment` is ".name" or "[3]".
    JsonException Within(const std::string& segment) const {
        return JsonException(_reason, "$" + segment + _path.substr(1));
    }

  private:
    std::string _reason;
    std::string _path;
};

}  // namespace rovane::script
