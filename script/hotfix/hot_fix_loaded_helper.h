// The place for host code that must run after the game's entry method has
// returned: Init calls HotFixLoadedHelper::Init() right after "RunGame". It has
// nothing to do yet. Main thread.
#pragma once

namespace rovane::script {

class HotFixLoadedHelper {
  public:
    static void Init() {}
};

}  // namespace rovane::script
