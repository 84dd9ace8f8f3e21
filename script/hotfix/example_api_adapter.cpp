#include "script/hotfix/example_api_adapter.h"

namespace rovane::script::ProjectAdapter {

std::shared_ptr<script::CrossBindingInstance> ExampleAPIAdapter::CreateCLRInstance(
    script::Domain& appdomain, const script::ScriptObject& instance) {
    return std::make_shared<Adapter>(appdomain.shared_from_this(), instance);
}

ExampleAPIAdapter::Adapter::Adapter(std::shared_ptr<script::Domain> appdomain, script::ScriptObject instance)
    : _appdomain(std::move(appdomain)), _instance(std::move(instance)) {}

void ExampleAPIAdapter::Adapter::ExampleMethod() {
    auto override = mExampleMethod.Resolve(_instance);
    if (!override) {
        ExampleAPI::ExampleMethod();
        return;
    }
    override->Call(_instance);
}

}  // namespace rovane::script::ProjectAdapter
