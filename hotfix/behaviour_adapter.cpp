#include "hotfix/behaviour_adapter.h"

std::shared_ptr<script::CrossBindingInstance> BehaviourAdapter::CreateCLRInstance(
    script::Domain& appdomain, const script::ScriptObject& instance) {
    return std::make_shared<Adaptor>(appdomain.shared_from_this(), instance);
}

BehaviourAdapter::Adaptor::Adaptor() = default;

BehaviourAdapter::Adaptor::Adaptor(std::shared_ptr<script::Domain> appdomain, script::ScriptObject instance)
    : _instance(std::move(instance)), _appdomain(std::move(appdomain)) {}

const BehaviourAdapter::Adaptor::Cached& BehaviourAdapter::Adaptor::Lookup(Cached& method, bool& got, const char* name,
                                                                           int parameterCount) {
    if (!got) {
        method = script::AdaptedMethod::Find(_instance.Type(), name, parameterCount);
        got = true;
    }
    return method;
}

void BehaviourAdapter::Adaptor::Forward(Cached& method, bool& got, const char* name) {
    if (!Forwards()) return;
    if (const Cached& found = Lookup(method, got, name, 0)) found->Call(_instance);
}

void BehaviourAdapter::Adaptor::Awake() {
    if (!_instance) return;
    const Cached& awake = Lookup(mAwakeMethod, mAwakeMethodGot, "Awake", 0);
    if (!awake) return;
    awake->Call(_instance);
    _awaked = true;
    OnEnable();
}

void BehaviourAdapter::Adaptor::OnEnable() {
    if (_awaked) Forward(mOnEnableMethod, mOnEnableMethodGot, "OnEnable");
}

void BehaviourAdapter::Adaptor::Start() { Forward(mStartMethod, mStartMethodGot, "Start"); }

void BehaviourAdapter::Adaptor::Update() { Forward(mUpdateMethod, mUpdateMethodGot, "Update"); }

void BehaviourAdapter::Adaptor::FixedUpdate() { Forward(mFixedUpdateMethod, mFixedUpdateMethodGot, "FixedUpdate"); }

void BehaviourAdapter::Adaptor::LateUpdate() { Forward(mLateUpdateMethod, mLateUpdateMethodGot, "LateUpdate"); }

void BehaviourAdapter::Adaptor::OnDisable() { Forward(mOnDisableMethod, mOnDisableMethodGot, "OnDisable"); }

void BehaviourAdapter::Adaptor::OnDestroy() { Forward(mDestroyMethod, mDestroyMethodGot, "OnDestroy"); }
