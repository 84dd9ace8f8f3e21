// Where the JSON mapper hands the native operations that script code reaches
// through method redirections: the script runtime implements this on its side
// and turns each handler into the redirection of the named script method. The
// mapper knows nothing of the runtime; values cross as type keys (the script
// type's full name, or a native key such as "int32") and `std::any`.
#pragma once

#include <any>
#include <functional>
#include <string>
#include <string_view>

namespace rovane::script {

class IJsonRedirectionSink {
  public:
    using ToJsonHandler = std::function<std::string(std::string_view typeKey, const std::any& value)>;
    using ToObjectHandler = std::function<std::any(std::string_view typeKey, std::string_view json)>;

    virtual ~IJsonRedirectionSink() = default;
    // `method` is the script method's full name, e.g. "Rovane.Json.JsonMapper::ToJson".
    virtual void RedirectToJson(std::string_view method, ToJsonHandler handler) = 0;
    virtual void RedirectToObject(std::string_view method, ToObjectHandler handler) = 0;
};

}  // namespace rovane::script
