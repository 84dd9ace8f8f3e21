// The project file "rovane.json" of a game project made by `rovane new`:
//
//   {"name": "mygame", "platform": "LinuxPlayer", "keyFile": "hotfix.key",
//    "entry": {"type": "HotUpdateScripts.Program", "method": "RunGame"},
//    "scripts": "Scripts", "symbols": true}
//
// `platform` names the server folder the build publishes into and the run
// asks for; `keyFile` (relative to the project) holds the assembly key;
// `entry` is where the shell starts the game (the build checks that the
// compiled assembly has it); `scripts` is the folder of C# sources; `symbols`
// ships the symbol file with the assembly (stacks with files and lines).
// Missing settings take these defaults; an unknown setting or a value of the
// wrong type is an error naming the file. Plain value; any thread.
#pragma once

#include <string>

namespace rovane::tools {

struct ProjectFile {
    static constexpr const char* FILE_NAME = "rovane.json";
    static constexpr const char* DEFAULT_KEY_FILE = "hotfix.key";

    std::string name;
    std::string platform;  // empty: the host's
    std::string keyFile = DEFAULT_KEY_FILE;
    std::string entryType = "HotUpdateScripts.Program";
    std::string entryMethod = "RunGame";
    std::string scripts = "Scripts";
    bool symbols = true;

    // The project folder it was read from (not stored).
    std::string folder;

    // Reads FOLDER/rovane.json. Throws std::runtime_error naming the file.
    static ProjectFile Read(const std::string& folder);
    // The file's text (pretty-printed JSON, ending in a line break).
    std::string Text() const;

    // The key file's path (below `folder` unless absolute).
    std::string KeyPath() const;
    // The platform, the host's when none is set.
    std::string Platform() const;
};

}  // namespace rovane::tools
