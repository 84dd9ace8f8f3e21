// A game project whose scene binds script classes through ClassBind records,
// built, published, served on loopback, updated and played by `rovane run`:
// the bound script logs the values it received (numbers, text, a flag, a
// scene object, a component, a text asset), and an RBehaviour subclass its
// scene object.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>
#include <regex>
#include <string>

#include "base/files.h"
#include "script/hotfix/dll_mgr.h"
#include "tests/support/command_runner.h"

namespace rovane::app {

namespace {

using nlohmann::json;
using rovane::test_support::BackgroundRovane;
using rovane::test_support::CommandResult;
using rovane::test_support::RunRovane;
using rovane::test_support::RunSettings;

// Start joins all nine public members into one log line, and the test looks for that whole line,
// so a renamed label or changed order here must be matched in the expected text.
constexpr const char* PROBE = R"cs(using Rovane.Core;
using Rovane.Engine;

namespace HotUpdateScripts
{
    public class Probe : Behaviour
    {
        public int count;
        public short small;
        public float speed;
        public decimal price;
        public string title;
        public bool flag;
        public SceneObject target;
        public Text label;
        public TextAsset greeting;

        void Start()
        {
            Log.Print("probe: count=" + count + " small=" + small + " speed=" + speed + " price=" + price +
                      " title=" + title + " flag=" + flag + " target=" + target.name + " label=" + label.text +
                      " greeting=" + greeting.text.Trim());
        }
    }

    public class Hero : RBehaviour
    {
        void Awake() { Log.Print("hero on " + _sceneObject.name); }
    }
}
)cs";

// The value is always passed as text, whatever the field type. Only a scene object field fills the
// last argument, with a ref to an object id; the others leave it null.
json Field(int type, const std::string& name, const std::string& value, json sceneObject = nullptr) {
    // nlohmann::json turns a braced list into an object only when each element is a pair starting
    // with a string; otherwise it becomes an array.
    return {
        {"fieldType", type}, {"fieldName", name}, {"value", value}, {"sceneObject", std::move(sceneObject)}};
}

json Record(const std::string& cls, json fields) {
    return {{"Namespace", "HotUpdateScripts"}, {"Class", cls},           {"ActiveAfter", true},
            {"RequireBindFields", true},       {"UseConstructor", true}, {"Fields", std::move(fields)}};
}

TEST(ClassBindingEndToEnd, ASceneBindsScriptClassesWithTheirValues) {
    ASSERT_TRUE(base::FileExists(rovane::test_support::RovaneBinary())) << "build the rovane target first";
    base::TemporaryFolder folder{"rovane-binding"};
    RunSettings settings;
    settings.folder = folder.Path();
    settings.environment = {{script::DLLMgr::KEY_VARIABLE, std::nullopt}};
    ASSERT_EQ(RunRovane({"new", "game"}, settings).exitCode, 0);

    base::WriteFileAtomic(folder / "game/Scripts/Probe.cs", PROBE);
    const std::string scenePath = folder / "game/Assets/HotUpdateResources/Scene/Game.scene";
    json scene = json::parse(*base::ReadFile(scenePath));
    // Zero stands for "not found" and is checked after the loop, because the target field below
    // refers to the Title object by id.
    int64_t titleId = 0;
    for (const auto& object : scene["objects"]) {
        if (object["name"] == "Title") titleId = object["id"];
    }
    ASSERT_NE(titleId, 0) << scene.dump();
    // The order matters: small sits at index 1, which the expected build error names and the later
    // erase relies on.
    json fields = json::array({
        Field(2, "count", "-5"),  // Int: 16 bits, into an int member
        Field(0, "small", "12"),  // Short gives 32 bits: they do not fit a short member (the build says so)
        Field(6, "speed", "2.5"),
        Field(7, "price", "19.90"),
        Field(9, "title", "Bound from the scene"),
        Field(10, "flag", "TRUE"),
        Field(11, "target", "", {{"ref", titleId}}),
        Field(12, "label", "Canvas/Title.Text"),
        Field(13, "greeting", "Greeting.txt"),
    });
    // Binder goes in last, with Probe as record 0 and Hero as record 1; the later lookup through
    // back() and index 0 depends on both.
    scene["objects"].push_back(
        {{"id", 100},
         {"name", "Binder"},
         {"components",
          json::array({{{"type", "ClassBind"},
                        {"fields",
                         {{"ScriptsToBind",
                           json::array({Record("Probe", fields), Record("Hero", json::array())})}}}}})}});
    base::WriteFileAtomic(scenePath, scene.dump(1));
    // The build checks the records against the compiled classes: the Short
    // record's 32-bit value would not fit the short member on a device.
    CommandResult refused = RunRovane({"build", "game", "--version", "1", "--out", "server"}, settings);
    EXPECT_EQ(refused.exitCode, 1) << refused.out;
    // The number 12 would itself fit a short. The build refuses the record because of the width
    // its field type gives, not because of the value.
    EXPECT_NE(
        refused.err.find("ScriptsToBind[0], Fields[1]: field small: a Short value does not fit the member's "
                         "type System.Int16"),
        std::string::npos)
        << refused.err;

    // Record received a copy of fields, so the entry has to be removed from the scene itself;
    // changing fields here would have no effect.
    auto& stored = scene["objects"].back()["components"][0]["fields"]["ScriptsToBind"][0]["Fields"];
    stored.erase(stored.begin() + 1);
    base::WriteFileAtomic(scenePath, scene.dump(1));
    // This repeats the refused command with the same version and output folder, so a refused build
    // must not use up version 1.
    CommandResult built = RunRovane({"build", "game", "--version", "1", "--out", "server"}, settings);
    ASSERT_EQ(built.exitCode, 0) << built.err << built.out;

    // Port 0 lets the system pick a free port, so the real one has to be read from the banner.
    BackgroundRovane server({"serve", "server", "--port", "0"}, settings);
    ASSERT_TRUE(server.WaitForOutput("(Ctrl+C stops)")) << server.Output();
    std::smatch port;
    // The match results hold iterators into this string, and port[1] is read further down, so the
    // banner must be a named variable that outlives them.
    const std::string banner = server.Output();
    ASSERT_TRUE(std::regex_search(banner, port, std::regex(R"(http://127\.0\.0\.1:(\d+)/)"))) << banner;

    CommandResult played = RunRovane({"run", "--project", "game", "--data", "device", "--play", "1",
                                      "--base-url", "http://127.0.0.1:" + port[1].str() + "/DLC/"},
                                     settings);
    EXPECT_EQ(played.exitCode, 0) << played.err << played.out;
    // With its record erased, small keeps the C# default 0. The decimal keeps its scale and prints
    // 19.90, "TRUE" is parsed and prints as True, and target shows the name of the object behind
    // the ref.
    EXPECT_NE(played.out.find(
                  "[Rovane] probe: count=-5 small=0 speed=2.5 price=19.90 title=Bound from the scene "
                  "flag=True target=Title label=game greeting=Hello from the first version of the content."),
              std::string::npos)
        << played.out << played.err;
    EXPECT_NE(played.out.find("[Rovane] hero on Binder"), std::string::npos) << played.out;
    EXPECT_EQ(server.Stop(), 0);
}

}  // namespace

}  // namespace rovane::app
