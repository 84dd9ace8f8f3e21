// The cross-binding adaptor of script messages that keep unknown fields: a
// script class implementing Rovane.Proto.IExtensible gets as native
// counterpart an ExtensibleMessageAdapter::Adaptor, the serialiser's
// IExtensible for that instance. At creation it looks up the script method
// "GetExtensionObject" (one parameter); GetExtensionObject(createIfMissing)
// calls it with the flag and gives the result's native store when it is a
// Rovane.Proto.BufferExtension, else none (also when the method is missing).
// ExtensibleOf is what a script message type's ProtoType uses as its
// `extensible` hook. Thread: the serialiser's (any attached thread).
#pragma once

#include <memory>
#include <optional>
#include <string>

#include "script/runtime/adapted_method.h"
#include "script/runtime/cross_binding_adaptor.h"
#include "script/runtime/domain.h"
#include "script/serialization/iextensible.h"

namespace rovane::script {

class ExtensibleMessageAdapter : public script::CrossBindingAdaptor {
  public:
    class Adaptor;

    std::string BaseCLRType() const override { return "Rovane.Proto.IExtensible"; }
    std::string AdaptorType() const override { return "ExtensibleMessageAdapter.Adaptor"; }
    std::shared_ptr<script::CrossBindingInstance> CreateCLRInstance(
        script::Domain& appdomain, const script::ScriptObject& instance) override;

    // The counterpart of the script instance `object` (a script::ScriptObject,
    // as the serialiser's handles of script instances hold) through its
    // domain's registered adaptor; null when there is none.
    static std::shared_ptr<script::IExtensible> ExtensibleOf(void* object);
};

class ExtensibleMessageAdapter::Adaptor : public script::IExtensible, public script::CrossBindingInstance {
  public:
    Adaptor(script::ScriptObject instance, std::shared_ptr<script::Domain> appdomain);

    const script::ScriptObject& ILInstance() const override { return _instance; }
    script::Domain* AppDomain() const override { return _appdomain.get(); }

    script::IExtension* GetExtensionObject(bool createIfMissing) override;

  private:
    script::ScriptObject _instance;
    std::shared_ptr<script::Domain> _appdomain;
    std::optional<script::AdaptedMethod> mGetExtensionObjectMethod;
    // Keeps the store alive while the serialiser writes into it.
    std::shared_ptr<script::IExtension> _extension;
};

}  // namespace rovane::script
