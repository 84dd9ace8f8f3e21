// The register-helper pattern of the script runtime set-up: each helper makes
// one group of registrations on a freshly loaded script domain. Helpers live in
// Rovane::Helper, each with a static `Instance` (made on first use and kept)
// and a static `HelperRegister(appdomain)` that makes the instance when there
// is none and calls its Register (RegisterHelper<T> provides both). Helpers
// hold no other state. Main thread.
#pragma once

#include <memory>

#include "script/runtime/domain.h"

namespace rovane::script {

class IRegisterHelper {
  public:
    virtual ~IRegisterHelper() = default;
    virtual void Register(script::Domain& appdomain) = 0;
};

}  // namespace rovane::script

namespace rovane::script {

template <typename T>
class RegisterHelper : public script::IRegisterHelper {
  public:
    static inline std::unique_ptr<T> Instance;

    static void HelperRegister(script::Domain& appdomain) {
        if (!Instance) Instance = std::make_unique<T>();
        Instance->Register(appdomain);
    }
};

}  // namespace rovane::script
