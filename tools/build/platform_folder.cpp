#include "tools/build/platform_folder.h"

#include <stdexcept>

#include "base/format.h"
#include "launcher/updater.h"

namespace rovane::tools {

std::string HostPlatformName() {
    return std::string(engine::PlatformName(engine::HostPlatform()));
}

engine::RuntimePlatform RequirePlatform(const std::string& name) {
    auto platform = engine::ParsePlatform(name);
    if (!platform) throw std::invalid_argument(base::Format("unknown platform '{0}'", name));
    return *platform;
}

std::string PlatformFolder(const std::string& name) {
    return launcher::Updater::GetPlatformForBundles(RequirePlatform(name));
}

std::string ServerPlatformFolder(const std::string& serverFolder, const std::string& platformName) {
    const std::string folder = PlatformFolder(platformName);
    return serverFolder + "/DLC" + (folder.empty() ? std::string() : "/" + folder);
}

}  // namespace rovane::tools
