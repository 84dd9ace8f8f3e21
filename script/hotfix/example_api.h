// The sample native class that script classes may derive from (as
// ProjectAdapter.ExampleAPI in the script fixtures): a behaviour with one
// overridable method whose own body does nothing. Main thread.
#pragma once

#include "engine/core/behaviour.h"

namespace rovane::script::ProjectAdapter {

class ExampleAPI : public engine::Behaviour {
  public:
    virtual void ExampleMethod() {}
};

}  // namespace rovane::script::ProjectAdapter
