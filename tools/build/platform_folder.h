// The platform of the command line's tools and where its files lie on a
// download server. Every verb defaults to the host's platform, so that what
// `rovane build` publishes is what `rovane run` and `rovane demo` ask for. A
// platform without a folder name (Linux, for one) has its files in the
// server's DLC/ itself, and its URLs name them there ("DLC/ver"). Stateless;
// any thread.
#pragma once

#include <string>

#include "engine/platform/application.h"

namespace rovane::tools {

// "LinuxPlayer" on Linux.
std::string HostPlatformName();
// The platform of a member name; std::invalid_argument for an unknown one.
engine::RuntimePlatform RequirePlatform(const std::string& name);
// The platform's folder name on the server ("Android"; empty for Linux).
std::string PlatformFolder(const std::string& name);
// Where a server folder holds the platform's files: SERVER/DLC/<folder>.
std::string ServerPlatformFolder(const std::string& serverFolder, const std::string& platformName);

}  // namespace rovane::tools
