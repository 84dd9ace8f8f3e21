/*
 * Builds the text of every file of a new project in memory; nothing is written to disk here. Files
 * gathers the results by path: the scene and the prefab are JSON objects put together from Rect
 * and Label and laid out by Document, while the C# sources and the README are format strings
 * filled with the project's name. The pieces refer to each other by plain text (the entry class,
 * the object path "Canvas/Title", the class TitleGreeter and its member title), so a rename in one
 * must be made in the others too.
 */
#include "app/project_template.h"

#include <nlohmann/json.hpp>

#include "app/framework_sources.h"
#include "app/project_file.h"
#include "base/format.h"

namespace app {

namespace {

using nlohmann::ordered_json;

// `text` as the inside of a C# string literal.
std::string CSharpText(const std::string& text) {
    std::string escaped;
    for (char c : text) {
        // The backslash goes in before the character it escapes, so a"b becomes a\"b. A backslash
        // needs the same, since a name ending in one would otherwise escape the closing quote of
        // the literal.
        if (c == '"' || c == '\\') escaped += '\\';
        // A regular C# string literal cannot span lines, so line breaks are dropped and the text
        // on both sides joins up.
        if (c == '\n' || c == '\r') continue;
        escaped += c;
    }
    return escaped;
}

ordered_json Rect(float x, float y, float width, float height) {
    return {{"type", "RectTransform"},
            {"fields", {{"anchoredPosition", {{"x", x}, {"y", y}}}, {"sizeDelta", {{"x", width}, {"y", height}}}}}};
}

ordered_json Label(const std::string& text, int fontSize) {
    return {{"type", "Text"}, {"fields", {{"text", text}, {"fontSize", fontSize}}}};
}

// One object per line: readable, and a change shows as a one-line diff.
std::string Document(const std::vector<ordered_json>& objects) {
    std::string text = "{\"objects\": [\n";
    for (size_t i = 0; i < objects.size(); ++i) {
        // JSON allows no comma after the last element: with two objects only i = 0 gets one (0 + 1
        // < 2). dump escapes quotes and control characters, and throws when a string, such as the
        // project's name, is not valid UTF-8.
        text += "  " + objects[i].dump() + (i + 1 < objects.size() ? ",\n" : "\n");
    }
    return text + "]}\n";
}

// The script behaviour TitleGreeter bound to an object, its `title` member set
// to that object's Text.
ordered_json TitleGreeterBinding() {
    ordered_json field = {{"fieldType", 12}, {"fieldName", "title"}, {"value", "${this}"}};
    // Namespace and Class must spell the class that Behaviour writes, and the field name above its
    // public member. The braces around field and record make arrays of one element.
    ordered_json record = {{"Namespace", "HotUpdateScripts"}, {"Class", "TitleGreeter"},  {"ActiveAfter", true},
                           {"RequireBindFields", true},       {"UseConstructor", true}, {"Fields", {field}}};
    return {{"type", "ClassBind"}, {"fields", {{"ScriptsToBind", {record}}}}};
}

// Title and Hint name object 1, the Canvas, as their parent by its id. The project's name goes in
// as it is, without CSharpText, because dump does the escaping for JSON.
std::string GameScene(const std::string& name) {
    return Document({
        {{"id", 1},
         {"name", "Canvas"},
         {"components",
          {Rect(0, 0, 1280, 720), {{"type", "Canvas"}, {"fields", {{"sortingOrder", 0}}}},
           {{"type", "CanvasScaler"}, {"fields", {{"referenceResolution", {{"x", 1280}, {"y", 720}}}}}}}}},
        {{"id", 2},
         {"name", "Title"},
         {"parent", 1},
         {"components", {Rect(0, 200, 1000, 60), Label(name, 40), TitleGreeterBinding()}}},
        {{"id", 3},
         {"name", "Hint"},
         {"parent", 1},
         {"components", {Rect(0, 120, 1000, 40), Label("Edit Scripts/Program.cs and build version 2", 24)}}},
    });
}

std::string Prefab() {
    return Document({{{"id", 1}, {"name", "Coin"}, {"components", {Rect(0, 0, 32, 32), Label("o", 32)}}}});
}

std::string Program(const std::string& name) {
    const std::string tag = CSharpText(name);
    // Literal braces are doubled because this is a format string, and {0} is the escaped name. The
    // namespace, class and method must match the entry defaults of ProjectFile, which Files leaves
    // unchanged.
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
    // In a raw string the \" below reaches the C# source unchanged, where it is an escaped quote.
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

std::string Readme(const std::string& name, const std::string& platform) {
    return base::Format(R"md(# {0}

A game for the Rovane shell.

- `Scripts/` — the C# sources of the game assembly; the shell calls `HotUpdateScripts.Program.RunGame()`.
- `Assets/HotUpdateResources/` — the content: `Scene/Game.scene` (the game scene), `TextAsset/`, `Prefab/`,
  and any other folder; each folder becomes one bundle.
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

std::map<std::string, std::string> ProjectTemplate::Files(const std::string& name, const std::string& platform) {
    // The key file, entry and scripts folder keep their defaults, which the generated sources and
    // paths rely on.
    ProjectFile project;
    project.name = name;
    // This may be empty, meaning the host's platform; the README gets the resolved name from
    // Platform().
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
    };
}

}  // namespace app
