// The editors' project file of a game project's scripts,
// "HotUpdateScripts.csproj" in the project folder (`rovane new` writes it):
// the game assembly "HotUpdateScripts", every .cs below the scripts folder,
// and a reference to the script API assembly "Rovane.Engine.dll" that the
// project is built against (the property RovaneEngineAssembly, which an
// editor or `xbuild /p:RovaneEngineAssembly=PATH` may set to another copy).
// It is in the classic format that Mono's xbuild and IDEs read; `rovane
// build` compiles with mcs itself and does not read it. Building it in an
// editor writes below Build/ide/. Pure function; any thread.
#pragma once

#include <string>

namespace rovane::tools {

struct ScriptProject {
    static constexpr const char* FILE_NAME = "HotUpdateScripts.csproj";

    // `scriptsFolder` relative to the project folder ("Scripts");
    // `apiAssembly` the API assembly's path as written (absolute, so that
    // the project may move).
    static std::string Text(const std::string& scriptsFolder, const std::string& apiAssembly);
};

}  // namespace rovane::tools
