#include "tools/build/project_template.h"

#include <nlohmann/json.hpp>

#include "base/format.h"
#include "tools/build/framework_sources.h"
#include "tools/build/project_file.h"
#include "tools/build/sprite_pictures.h"

namespace rovane::tools {

namespace {

using nlohmann::ordered_json;

// `text` as the inside of a C# string literal.
std::string CSharpText(const std::string& text) {
    std::string escaped;
    for (char c : text) {
        if (c == '"' || c == '\\') escaped += '\\';
        if (c == '\n' || c == '\r') continue;
        escaped += c;
    }
    return escaped;
}

ordered_json Rect(float x, float y, float width, float height) {
    return {{"type", "RectTransform"},
            {"fields",
             {{"anchoredPosition", {{"x", x}, {"y", y}}}, {"sizeDelta", {{"x", width}, {"y", height}}}}}};
}

ordered_json Label(const std::string& text, int fontSize) {
    return {{"type", "Text"}, {"fields", {{"text", text}, {"fontSize", fontSize}}}};
}

// One object per line: readable, and a change shows as a one-line diff.
std::string Document(const std::vector<ordered_json>& objects) {
    std::string text = "{\"objects\": [\n";
    for (size_t i = 0; i < objects.size(); ++i) {
        text += "  " + objects[i].dump() + (i + 1 < objects.size() ? ",\n" : "\n");
    }
    return text + "]}\n";
}

// The script behaviour TitleGreeter bound to an object, its `title` member set
// to that object's Text.
ordered_json TitleGreeterBinding() {
    ordered_json field = {{"fieldType", 12}, {"fieldName", "title"}, {"value", "${this}"}};
    ordered_json record = {
        {"Namespace", "HotUpdateScripts"}, {"Class", "TitleGreeter"}, {"ActiveAfter", true},
        {"RequireBindFields", true},       {"UseConstructor", true},  {"Fields", {field}}};
    return {{"type", "ClassBind"}, {"fields", {{"ScriptsToBind", {record}}}}};
}

// The script behaviour PlayerMover bound to the player: its speed, and the
// label that follows it.
ordered_json PlayerMoverBinding() {
    ordered_json speed = {{"fieldType", 6}, {"fieldName", "speed"}, {"value", "4"}};
    ordered_json label = {{"fieldType", 12}, {"fieldName", "label"}, {"value", "Canvas/Tag.Text"}};
    ordered_json record = {
        {"Namespace", "HotUpdateScripts"}, {"Class", "PlayerMover"}, {"ActiveAfter", true},
        {"RequireBindFields", true},       {"UseConstructor", true}, {"Fields", {speed, label}}};
    return {{"type", "ClassBind"}, {"fields", {{"ScriptsToBind", {record}}}}};
}

ordered_json Position(float x, float y, float z) {
    return {{"type", "Transform"}, {"fields", {{"localPosition", {{"x", x}, {"y", y}, {"z", z}}}}}};
}

std::string GameScene(const std::string& name) {
    return Document({
        {{"id", 1},
         {"name", "Canvas"},
         {"components",
          {Rect(0, 0, 1280, 720),
           {{"type", "Canvas"}, {"fields", {{"sortingOrder", 0}}}},
           {{"type", "CanvasScaler"}, {"fields", {{"referenceResolution", {{"x", 1280}, {"y", 720}}}}}}}}},
        {{"id", 2},
         {"name", "Title"},
         {"parent", 1},
         {"components", {Rect(0, 200, 1000, 60), Label(name, 40), TitleGreeterBinding()}}},
        {{"id", 3},
         {"name", "Hint"},
         {"parent", 1},
         {"components", {Rect(0, 120, 1000, 40), Label("Edit Scripts/Program.cs and build version 2", 24)}}},
        {{"id", 4},
         {"name", "Tag"},
         {"parent", 1},
         {"components", {Rect(0, 60, 300, 30), Label("arrow keys move me", 20)}}},
        {{"id", 30},
         {"name", "Camera"},
         {"components",
          {Position(0, 0, -10),
           {{"type", "Camera"},
            {"fields",
             {{"orthographicSize", 5},
              {"backgroundColor", {{"r", 0.16}, {"g", 0.2}, {"b", 0.3}, {"a", 1}}}}}}}}},
        {{"id", 31},
         {"name", "Player"},
         {"components",
          {Position(0, -1, 0),
           {{"type", "SpriteRenderer"},
            {"fields",
             {{"sprite", {{"asset", ProjectTemplate::PLAYER_SPRITE}, {"type", "Sprite"}}},
              {"size", {{"x", 1.5}, {"y", 1.5}}}}}},
           PlayerMoverBinding()}}},
    });
}

std::string Prefab() {
    return Document({{{"id", 1}, {"name", "Coin"}, {"components", {Rect(0, 0, 32, 32), Label("o", 32)}}}});
}

std::string Program(const std::string& name) {
    const std::string tag = CSharpText(name);
    return base::Format(R"cs(// The game's entry: the shell calls Program.RunGame once, after the game
// scene has loaded. Log.Print lines show on the console as "[Rovane] ...".
using Rovane.Core;
using Rovane.Engine;

namespace HotUpdateScripts
{{
    public static class Program
    {{
        public static void RunGame()
        {{
            Log.Print("{0}: the game starts");
            // A text asset, by its path below a search path (TextAsset/).
            string greeting = Assets.LoadText("Greeting.txt").Trim();
            Log.Print("{0}: " + greeting);
            SceneObject title = SceneObject.Find("Canvas/Title");
            Log.Print("{0}: the scene has " + (title != null ? title.name : "no title"));
            Loom.QueueOnMainThread(OnFirstFrame, null);
        }}

        static void OnFirstFrame(object param)
        {{
            Log.Print("{0}: first frame, game time " + Time.time.ToString("0.00") + " s");
        }}
    }}
}}
)cs",
                        tag);
}

std::string Behaviour(const std::string& name) {
    const std::string tag = CSharpText(name);
    return base::Format(R"cs(// A script behaviour: the game scene binds it to the Title object (the
// ClassBind component in Scene/Game.scene) and fills `title` with that
// object's Text. The engine calls Start once and Update every frame.
using Rovane.Core;
using Rovane.Engine;

namespace HotUpdateScripts
{{
    public class TitleGreeter : Behaviour
    {{
        public Text title;
        float _shown;

        void Start()
        {{
            Log.Print("{0}: " + sceneObject.name + " shows \"" + title.text + "\"");
        }}

        void Update()
        {{
            // Counts the seconds the title has been on screen.
            _shown += Time.deltaTime;
        }}
    }}
}}
)cs",
                        tag);
}

std::string PlayerMover(const std::string& name) {
    const std::string tag = CSharpText(name);
    return base::Format(R"cs(// The player: a sprite (the scene's SpriteRenderer with Sprites/Player.png,
// seen through the scene's Camera) that the arrow keys or WASD move. A UI
// label follows it on the screen, and where it stopped is kept in the saves
// (PlayerPrefs), so that the next run starts there.
using System.Globalization;
using Rovane.Core;
using Rovane.Engine;

namespace HotUpdateScripts
{{
    public class PlayerMover : Behaviour
    {{
        // Filled by the scene's binding record.
        public float speed;
        public Text label;

        RectTransform _tag;
        bool _moving;

        void Start()
        {{
            _tag = label.sceneObject.GetComponent<RectTransform>();
            if (PlayerPrefs.HasKey("player.x"))
            {{
                transform.position = new Vector3(PlayerPrefs.GetFloat("player.x"), PlayerPrefs.GetFloat("player.y"), 0f);
                Log.Print("{0}: the player starts at " + Where() + ", kept from the last run");
            }}
        }}

        void Update()
        {{
            Vector3 move = new Vector3(Input.GetAxisRaw("Horizontal"), Input.GetAxisRaw("Vertical"), 0f);
            bool moving = move != Vector3.zero;
            if (moving) transform.position = transform.position + move * (speed * Time.deltaTime);
            if (_moving && !moving)
            {{
                PlayerPrefs.SetFloat("player.x", transform.position.x);
                PlayerPrefs.SetFloat("player.y", transform.position.y);
                PlayerPrefs.Save();
                Log.Print("{0}: the player stopped at " + Where() + " (saved)");
            }}
            _moving = moving;

            // The label follows the player: a world point to screen pixels to
            // canvas units (the canvas is 720 units high, its origin in the middle).
            Camera view = Camera.main;
            Vector3 above = view.WorldToScreenPoint(transform.position + Vector3.up);
            Vector3 middle = view.WorldToScreenPoint(view.transform.position);
            float units = 720f / (2f * middle.y);
            _tag.anchoredPosition = new Vector2((above.x - middle.x) * units, (above.y - middle.y) * units);
        }}

        string Where()
        {{
            Vector3 at = transform.position;
            return "x " + at.x.ToString("0.0", CultureInfo.InvariantCulture) + ", y " +
                   at.y.ToString("0.0", CultureInfo.InvariantCulture);
        }}
    }}
}}
)cs",
                        tag);
}

std::string Readme(const std::string& name, const std::string& platform) {
    return base::Format(R"md(# {0}

A game for the Rovane shell.

- `Scripts/` — the C# sources of the game assembly; the shell calls `HotUpdateScripts.Program.RunGame()`.
- `Assets/HotUpdateResources/` — the content: `Scene/Game.scene` (the game scene: a camera, the player's
  sprite, the UI), `Sprites/` (PNG pictures), `TextAsset/`, `Prefab/`, and any other folder; each folder becomes
  one bundle.
- `Scripts/PlayerMover.cs` — the arrow keys move the player; where it stops is kept with `PlayerPrefs`.
- `HotUpdateScripts.csproj` — opens the scripts in an IDE, against the script API `Rovane.Engine.dll`;
  `rovane build` compiles them itself and does not read it.
- `rovane.json` — the project file (platform {1}, key file, entry).
- `Shipped/` — what the app ships inside its package: an empty version record, so devices download everything.
- `hotfix.key` — the key that encrypts the game assembly; keep it secret, keep it out of version control.

Build and publish version 1 into a server folder, serve it, run it on a fresh device folder:

    rovane build . --version 1 --out ../server
    rovane serve ../server
    rovane run --project . --data ../device
)md",
                        name, platform);
}

}  // namespace

std::map<std::string, std::string> ProjectTemplate::Files(const std::string& name,
                                                          const std::string& platform) {
    ProjectFile project;
    project.name = name;
    project.platform = platform;
    return {
        {ProjectFile::FILE_NAME, project.Text()},
        {".gitignore", std::string(ProjectFile::DEFAULT_KEY_FILE) + "\n" + BUILD_FOLDER + "/\n"},
        {"README.md", Readme(name, project.Platform())},
        {PROGRAM_SOURCE, Program(name)},
        {RBEHAVIOUR_FILE, RBEHAVIOUR_SOURCE},
        {BEHAVIOUR_SOURCE, Behaviour(name)},
        {GAME_SCENE, GameScene(name)},
        {GREETING, "Hello from the first version of the content.\n"},
        {PREFAB, Prefab()},
        {PLAYER_SOURCE, PlayerMover(name)},
        {PLAYER_SPRITE, SpritePictures::Player()},
    };
}

}  // namespace rovane::tools
