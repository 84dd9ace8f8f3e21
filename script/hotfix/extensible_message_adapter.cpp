#include "script/hotfix/extensible_message_adapter.h"

#include "script/api/script_extensions.h"
#include "script/runtime/runtime.h"

namespace rovane::script {

std::shared_ptr<script::CrossBindingInstance> ExtensibleMessageAdapter::CreateCLRInstance(
    script::Domain& appdomain, const script::ScriptObject& instance) {
    return std::make_shared<Adaptor>(instance, appdomain.shared_from_this());
}

std::shared_ptr<script::IExtensible> ExtensibleMessageAdapter::ExtensibleOf(void* object) {
    const auto* instance = static_cast<const script::ScriptObject*>(object);
    if (instance == nullptr || !*instance) return nullptr;
    script::Domain* domain = script::Runtime::Get().FindDomain(instance->Domain());
    auto adaptor = domain ? domain->FindCrossBindingAdaptor("Rovane.Proto.IExtensible") : nullptr;
    if (!adaptor) return nullptr;
    return std::dynamic_pointer_cast<script::IExtensible>(adaptor->CreateCLRInstance(*domain, *instance));
}

ExtensibleMessageAdapter::Adaptor::Adaptor(script::ScriptObject instance,
                                           std::shared_ptr<script::Domain> appdomain)
    : _instance(std::move(instance)),
      _appdomain(std::move(appdomain)),
      mGetExtensionObjectMethod(script::AdaptedMethod::Find(_instance.Type(), "GetExtensionObject", 1)) {}

script::IExtension* ExtensibleMessageAdapter::Adaptor::GetExtensionObject(bool createIfMissing) {
    if (!mGetExtensionObjectMethod) return nullptr;
    script::Value result = mGetExtensionObjectMethod->Invoke(_instance, {createIfMissing});
    auto* object = std::get_if<script::ScriptObject>(&result);
    _extension = object ? script::ScriptExtensions::Of(object->Get()) : nullptr;
    return _extension.get();
}

}  // namespace rovane::script
