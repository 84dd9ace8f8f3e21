// The cross-binding adaptor of the sample class ExampleAPI: its Adapter is an
// ExampleAPI whose ExampleMethod calls the script type's override, or
// ExampleAPI's own method when the script type has none (the process-wide
// descriptor of "ExampleMethod", made once, tells which). Main thread.
#pragma once

#include <memory>
#include <string>

#include "script/hotfix/example_api.h"
#include "script/runtime/adapted_method.h"
#include "script/runtime/cross_binding_adaptor.h"
#include "script/runtime/cross_binding_method_info.h"
#include "script/runtime/domain.h"

namespace rovane::script::ProjectAdapter {

class ExampleAPIAdapter : public script::CrossBindingAdaptor {
  public:
    class Adapter;

    std::string BaseCLRType() const override { return "ProjectAdapter.ExampleAPI"; }
    std::string AdaptorType() const override { return "ProjectAdapter.ExampleAPIAdapter.Adapter"; }
    std::shared_ptr<script::CrossBindingInstance> CreateCLRInstance(
        script::Domain& appdomain, const script::ScriptObject& instance) override;

    static inline script::CrossBindingMethodInfo mExampleMethod{"ExampleMethod", 0};
};

class ExampleAPIAdapter::Adapter : public ExampleAPI, public script::CrossBindingInstance {
  public:
    Adapter(std::shared_ptr<script::Domain> appdomain, script::ScriptObject instance);

    const script::ScriptObject& ILInstance() const override { return _instance; }
    script::Domain* AppDomain() const override { return _appdomain.get(); }

    void ExampleMethod() override;
    std::string ToString() const { return script::AdaptorText(_instance); }

  private:
    std::shared_ptr<script::Domain> _appdomain;
    script::ScriptObject _instance;
};

}  // namespace rovane::script::ProjectAdapter
