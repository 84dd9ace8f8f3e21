// The script side of the JSON mapper: implements the mapper's redirection sink
// for one domain, so that the script API's JsonMapper.ToJson and ToObject
// calls reach the mapper's handlers. Values cross as the mapper's type keys
// of ScriptJsonProvider: the primitive types as their plain keys ("string",
// "bool", "int32", ...) with the plain value, any other script object as its
// script type's name with the object (a ScriptObject) in the std::any; the
// process-wide mapper gets that provider for script classes. Main thread for
// registration; the calls run on the calling script thread.
#pragma once

#include <string_view>

#include "script/json/json_redirection_sink.h"

namespace rovane::script {

class Domain;

class ScriptJsonRedirections : public IJsonRedirectionSink {
  public:
    explicit ScriptJsonRedirections(Domain& domain) : _domain(domain) {}

    void RedirectToJson(std::string_view method, ToJsonHandler handler) override;
    void RedirectToObject(std::string_view method, ToObjectHandler handler) override;

  private:
    Domain& _domain;
};

}  // namespace rovane::script
