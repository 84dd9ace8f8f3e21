// A native handler for one internal call of the script API: a plain function
// pointer of the call's exact native signature, kept type-erased together with
// that signature so that a handler of the wrong shape is refused when it is
// registered instead of being called with the wrong arguments. Copyable value.
#pragma once

#include <stdexcept>
#include <typeindex>
#include <typeinfo>

namespace rovane::script {

class RedirectionHandler {
  public:
    template <typename R, typename... A>
    static RedirectionHandler Of(R (*function)(A...)) {
        return RedirectionHandler(reinterpret_cast<void (*)()>(function), typeid(R(A...)));
    }

    std::type_index Signature() const { return _signature; }
    void (*Address() const)() { return _function; }

    // The function as its signature `Sig`; std::logic_error when it has another.
    template <typename Sig>
    Sig* As() const {
        if (_signature != std::type_index(typeid(Sig)))
            throw std::logic_error("redirection handler of another signature");
        return reinterpret_cast<Sig*>(_function);
    }

    friend bool operator==(const RedirectionHandler& a, const RedirectionHandler& b) {
        return a._function == b._function && a._signature == b._signature;
    }

  private:
    RedirectionHandler(void (*function)(), const std::type_info& signature)
        : _function(function), _signature(signature) {}
    void (*_function)();
    std::type_index _signature;
};

}  // namespace rovane::script
