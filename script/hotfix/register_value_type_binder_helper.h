// Register helper: the value-type binders of the script API's vectors and
// quaternion, in this order: Vector3Binder, QuaternionBinder, Vector2Binder.
// Each registration makes a new binder; the domain keeps the first binder per
// type and has it register its redirections at once. Main thread; see
// IRegisterHelper for the pattern.
#pragma once

#include <memory>

#include "script/hotfix/i_register_helper.h"
#include "script/hotfix/quaternion_binder.h"
#include "script/hotfix/vector2_binder.h"
#include "script/hotfix/vector3_binder.h"

namespace rovane::script {

class RegisterValueTypeBinderHelper : public RegisterHelper<RegisterValueTypeBinderHelper> {
  public:
    void Register(script::Domain& appdomain) override {
        appdomain.RegisterValueTypeBinder(Vector3Binder::TYPE, std::make_unique<Vector3Binder>());
        appdomain.RegisterValueTypeBinder(QuaternionBinder::TYPE, std::make_unique<QuaternionBinder>());
        appdomain.RegisterValueTypeBinder(Vector2Binder::TYPE, std::make_unique<Vector2Binder>());
    }
};

}  // namespace rovane::script
