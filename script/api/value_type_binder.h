// A native binder for one value type of the script API (a vector, a
// quaternion): it installs the redirections through which scripts construct,
// combine and compare that type natively. A domain keeps one binder per type;
// registering it makes the domain call RegisterRedirections at once. Owned by
// the domain that accepted it; main thread.
#pragma once

namespace rovane::script {

class Domain;

class ValueTypeBinder {
  public:
    virtual ~ValueTypeBinder() = default;
    virtual void RegisterRedirections(Domain& domain) = 0;
};

}  // namespace rovane::script
