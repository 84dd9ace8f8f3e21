// The files of a new game project (`rovane new`): the project file, the C#
// sources of the game assembly in Scripts/ (the entry
// "HotUpdateScripts.Program"."RunGame"), and a content project below
// Assets/HotUpdateResources/ with the game scene (a camera and a player
// sprite that the arrow keys move), the sprite's picture, a text asset and a
// prefab;
// plus a short README and a .gitignore that keeps the key and the build
// folder out of version control. The key file is not part of it (it is
// made fresh for each project). Pure function; any thread.
#pragma once

#include <map>
#include <string>

namespace rovane::tools {

struct ProjectTemplate {
    // Paths below the project folder.
    static constexpr const char* PROGRAM_SOURCE = "Scripts/Program.cs";
    // A script behaviour that the template's scene binds to its title.
    static constexpr const char* BEHAVIOUR_SOURCE = "Scripts/TitleGreeter.cs";
    // The framework base class that bound script classes may derive from.
    static constexpr const char* RBEHAVIOUR_FILE = "Scripts/Framework/RBehaviour.cs";
    // The script behaviour that the arrow keys steer, bound to the player.
    static constexpr const char* PLAYER_SOURCE = "Scripts/PlayerMover.cs";
    // The player's picture (PNG), drawn by the scene's camera.
    static constexpr const char* PLAYER_SPRITE = "Assets/HotUpdateResources/Sprites/Player.png";
    static constexpr const char* GAME_SCENE = "Assets/HotUpdateResources/Scene/Game.scene";
    static constexpr const char* GREETING = "Assets/HotUpdateResources/TextAsset/Greeting.txt";
    static constexpr const char* PREFAB = "Assets/HotUpdateResources/Prefab/Coin.prefab";
    // Where `rovane build` keeps its work (compiled scripts, staged content).
    static constexpr const char* BUILD_FOLDER = "Build";
    // The files the app ships inside its package ("ver", and "res" when it
    // ships resources); `rovane run --project` uses it as the shipped folder.
    static constexpr const char* SHIPPED_FOLDER = "Shipped";

    // Relative path to contents, for a project called `name`.
    static std::map<std::string, std::string> Files(const std::string& name, const std::string& platform);
};

}  // namespace rovane::tools
