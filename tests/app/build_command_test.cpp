// `rovane new` and `rovane build` as a developer meets them: the template
// builds, a non-empty folder is refused, and each kind of mistake (content
// that does not read, an unknown component type or field, a value that does
// not fit, a reference to a missing object, a sprite reference to a missing,
// wrong or damaged file, a binding record naming a class the scripts lack, a
// compile error, a version that is not above the published one) fails with exit 1, names the file and the place, and
// publishes nothing.
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "base/files.h"
#include "engine/ui/rgba_image.h"
#include "launcher/signed_statement.h"
#include "launcher/trusted_key.h"
#include "launcher/versions.h"
#include "tests/support/command_runner.h"

namespace {

namespace fs = std::filesystem;
using testing_support::CommandResult;
using testing_support::RunRovane;
using testing_support::RunSettings;

constexpr const char* SCENE = "game/Assets/HotUpdateResources/Scene/Game.scene";
constexpr const char* PREFAB = "game/Assets/HotUpdateResources/Prefab/Coin.prefab";
constexpr const char* PROGRAM = "game/Scripts/Program.cs";
constexpr const char* SPRITE = "game/Assets/HotUpdateResources/Sprites/Runner.png";

// A scene object drawn with the sprite at `path` (a path in the project).
std::string RunnerNaming(const std::string& path) {
    return R"({"id": 9, "name": "Runner", "components": [{"type": "SpriteRenderer", "fields": {"sprite": {"asset": ")" +
           path + R"(", "type": "Sprite"}, "sortingOrder": 1}}]})";
}

class BuildCommandTest : public ::testing::Test {
public:
    void SetUp() override {
        ASSERT_TRUE(base::FileExists(testing_support::RovaneBinary())) << "build the rovane target first";
        settings.folder = folder.Path();
        settings.environment = {{"ROVANE_HOTFIX_KEY", std::nullopt}};
    }

    CommandResult Rovane(const std::vector<std::string>& arguments) { return RunRovane(arguments, settings); }
    std::string Path(const std::string& relative) const { return folder.Path() + "/" + relative; }
    std::string Read(const std::string& relative) const { return base::ReadFile(Path(relative)).value_or(""); }
    void Write(const std::string& relative, const std::string& text) const {
        fs::create_directories(fs::path(Path(relative)).parent_path());
        base::WriteFileAtomic(Path(relative), text);
    }
    // A fresh project "game" from the template.
    void NewProject() {
        base::RemoveAll(Path("game"));
        CommandResult made = Rovane({"new", "game"});
        ASSERT_EQ(made.exitCode, 0) << made.err;
    }
    // The scene with one more object (a JSON object text) at the end.
    std::string SceneWith(const std::string& object) const {
        std::string scene = Read(SCENE);
        const size_t end = scene.rfind("]}");
        return scene.substr(0, end) + "," + object + "\n]}\n";
    }

    base::TemporaryFolder folder{"rovane-build-test"};
    RunSettings settings;
};

TEST_F(BuildCommandTest, NewRefusesAFolderThatHoldsAnything) {
    fs::create_directories(Path("taken"));
    Write("taken/notes.txt", "mine");
    CommandResult refused = Rovane({"new", "taken"});
    EXPECT_EQ(refused.exitCode, 1);
    EXPECT_NE(refused.err.find("taken is not empty"), std::string::npos) << refused.err;
    EXPECT_EQ(Read("taken/notes.txt"), "mine");
    EXPECT_FALSE(fs::exists(Path("taken/rovane.json")));

    Write("file", "x");
    EXPECT_EQ(Rovane({"new", "file"}).exitCode, 1);

    // An empty folder is fine; each project gets its own key.
    fs::create_directories(Path("empty"));
    ASSERT_EQ(Rovane({"new", "empty"}).exitCode, 0);
    ASSERT_EQ(Rovane({"new", "other"}).exitCode, 0);
    EXPECT_NE(Read("empty/hotfix.key"), Read("other/hotfix.key"));
    EXPECT_NE(Read("empty/rovane.json").find("\"name\": \"empty\""), std::string::npos) << Read("empty/rovane.json");
    EXPECT_NE(Read("empty/rovane.json").find("\"type\": \"HotUpdateScripts.Program\""), std::string::npos);
}

TEST_F(BuildCommandTest, MistakesFailWithTheirFileAndPlaceAndPublishNothing) {
    struct Case {
        const char* name;
        std::function<void(BuildCommandTest&)> spoil;
        std::vector<std::string> expected;  // texts of stderr (the file, the place, what)
    };
    const Case cases[] = {
        {"not valid JSON",
         [](BuildCommandTest& t) { t.Write(SCENE, "{\"objects\": [\n  {\"id\": 1, \"name\": \"A\",}\n]}\n"); },
         {std::string(SCENE) + ":2:", "not valid JSON"}},
        {"unknown component type",
         [](BuildCommandTest& t) {
             t.Write(SCENE, t.SceneWith(R"({"id": 9, "name": "Score", "components": [{"type": "Txet"}]})"));
         },
         {SCENE, "object 9 \"Score\"", "unknown component type \"Txet\" (did you mean Text?)"}},
        {"unknown field",
         [](BuildCommandTest& t) {
             t.Write(PREFAB, R"({"objects": [{"id": 1, "name": "Coin", "components": [{"type": "Text", "fields": {"txt": "o"}}]}]})");
         },
         {PREFAB, "object 1 \"Coin\"", "component Text", "unknown field \"txt\" of Text"}},
        {"unknown field of the object's own transform",
         [](BuildCommandTest& t) {
             t.Write(SCENE, t.SceneWith(R"({"id": 9, "name": "Hero", "components": [{"type": "Transform", "fields": {"position": {"x": 1}}}]})"));
         },
         {SCENE, "object 9 \"Hero\"", "unknown field \"position\" of Transform"}},
        {"value of the wrong kind",
         [](BuildCommandTest& t) {
             t.Write(SCENE, t.SceneWith(R"({"id": 9, "name": "Big", "components": [{"type": "Text", "fields": {"fontSize": "large"}}]})"));
         },
         {SCENE, "object 9 \"Big\"", "field fontSize (int): expected an integer"}},
        {"reference to a missing object",
         [](BuildCommandTest& t) {
             t.Write(SCENE, t.SceneWith(R"({"id": 9, "name": "List", "components": [{"type": "ScrollRect", "fields": {"content": {"ref": 42}}}]})"));
         },
         {SCENE, "field content refers to the object id 42"}},
        {"sprite reference to a missing file",
         [](BuildCommandTest& t) {
             t.Write(SCENE, t.SceneWith(RunnerNaming("Assets/HotUpdateResources/Sprites/Runer.png")));
         },
         {SCENE, "object 9 \"Runner\"", "component SpriteRenderer",
          "field sprite refers to the asset Assets/HotUpdateResources/Sprites/Runer.png, which the project does not have"}},
        {"sprite reference to a text file",
         [](BuildCommandTest& t) {
             t.Write("game/Assets/HotUpdateResources/Sprites/Runner.txt", "not a picture");
             t.Write(SCENE, t.SceneWith(RunnerNaming("Assets/HotUpdateResources/Sprites/Runner.txt")));
         },
         {SCENE, "field sprite refers to the asset Assets/HotUpdateResources/Sprites/Runner.txt, which is a TextAsset, not a Sprite"}},
        {"sprite reference to a damaged picture",
         [](BuildCommandTest& t) {
             t.Write(SPRITE, "\x89PNG\r\n\x1a\n and then nothing");
             t.Write(PREFAB, R"({"objects": [{"id": 1, "name": "Coin", "components": [{"type": "Image", "fields": {"sprite": {"asset": "Assets/HotUpdateResources/Sprites/Runner.png", "type": "Sprite"}}}]}]})");
         },
         {PREFAB, "component Image", "field sprite: the sprite Assets/HotUpdateResources/Sprites/Runner.png is no readable PNG"}},
        {"sprite reference out of the project",
         [](BuildCommandTest& t) { t.Write(SCENE, t.SceneWith(RunnerNaming("../outside.png"))); },
         {SCENE, "field sprite refers to the asset ../outside.png, which the project does not have"}},
        {"sprite renderer field of the wrong kind",
         [](BuildCommandTest& t) {
             t.Write(SCENE, t.SceneWith(R"({"id": 9, "name": "Runner", "components": [{"type": "SpriteRenderer", "fields": {"sortingOrder": "front"}}]})"));
         },
         {SCENE, "field sortingOrder (int): expected an integer"}},
        {"unknown parent",
         [](BuildCommandTest& t) { t.Write(SCENE, t.SceneWith(R"({"id": 9, "name": "Lost", "parent": 77})")); },
         {SCENE, "the parent 77 is not in the document"}},
        {"unknown bound class",
         [](BuildCommandTest& t) {
             t.Write(SCENE, t.SceneWith(R"({"id": 9, "name": "Player", "parent": 1, "components": [{"type": "ClassBind", "fields": {"ScriptsToBind": [
                 {"Namespace": "HotUpdateScripts", "Class": "Program", "ActiveAfter": true, "RequireBindFields": false, "UseConstructor": true, "Fields": []},
                 {"Namespace": "HotUpdateScripts", "Class": "PlayerController", "ActiveAfter": true, "RequireBindFields": true, "UseConstructor": true, "Fields": []}]}}]})"));
         },
         {SCENE, "object 9 \"Canvas/Player\"", "ScriptsToBind[1]",
          "binds the class HotUpdateScripts.PlayerController, which the game assembly does not have"}},
        {"compile error",
         [](BuildCommandTest& t) {
             std::string source = t.Read(PROGRAM);
             source.replace(source.find("Log.Print("), 10, "Log.Prnt(");
             t.Write(PROGRAM, source);
         },
         {std::string(PROGRAM) + ":", ": error CS", "Prnt", "did not compile"}},
        {"no entry",
         [](BuildCommandTest& t) {
             std::string source = t.Read(PROGRAM);
             source.replace(source.find("void RunGame()"), 14, "void Begin()");
             t.Write(PROGRAM, source);
         },
         {"no class HotUpdateScripts.Program with a static method RunGame()"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        NewProject();
        c.spoil(*this);
        CommandResult result = Rovane({"build", "game", "--version", "1", "--out", "server"});
        EXPECT_EQ(result.exitCode, 1) << result.out;
        for (const std::string& text : c.expected) EXPECT_NE(result.err.find(text), std::string::npos) << text << "\n" << result.err;
        EXPECT_NE(result.err.find("nothing was published"), std::string::npos) << result.err;
        EXPECT_FALSE(fs::exists(Path("server"))) << "nothing is published";
    }
}

// A camera and a sprite renderer whose sprite is a PNG of the project build,
// and the picture is packed with the other assets.
TEST_F(BuildCommandTest, AWorldWithACameraAndASpriteBuilds) {
    NewProject();
    fs::create_directories(fs::path(Path(SPRITE)).parent_path());
    engine::RgbaImage(4, 4, {255, 0, 0, 255}).WritePng(Path(SPRITE));
    Write(SCENE, SceneWith(R"({"id": 10, "name": "Camera", "components": [{"type": "Camera", "fields": {"orthographicSize": 4, "backgroundColor": {"r": 0, "g": 0, "b": 0.5, "a": 1}}}]})"));
    Write(SCENE, SceneWith(RunnerNaming("Assets/HotUpdateResources/Sprites/Runner.png")));
    CommandResult built = Rovane({"build", "game", "--version", "1", "--out", "server"});
    ASSERT_EQ(built.exitCode, 0) << built.err;
    std::string packed;
    for (const auto& entry : fs::recursive_directory_iterator(Path("server"))) {
        if (entry.is_regular_file()) packed += base::ReadFile(entry.path().string()).value_or("");
    }
    EXPECT_NE(packed.find("Assets/HotUpdateResources/Sprites/Runner.png"), std::string::npos);
}

// Also the engine's own types (the transform, colliders) are known to the build.
TEST_F(BuildCommandTest, ABindingRecordOfAnExistingClassBuilds) {
    NewProject();
    // Without a namespace the record names the default one; an empty namespace names the class alone.
    Write(SCENE, SceneWith(R"({"id": 9, "name": "Player", "components": [
        {"type": "Transform", "fields": {"localPosition": {"x": 1, "y": 2, "z": 3}}},
        {"type": "BoxCollider", "fields": {"isTrigger": true, "size": {"x": 1, "y": 1, "z": 1}}},
        {"type": "ClassBind", "fields": {"ScriptsToBind": [
        {"Class": "Program"}, {"Namespace": "HotUpdateScripts", "Class": "Program", "Fields": []}]}}]})"));
    CommandResult built = Rovane({"build", "game", "--version", "1", "--out", "server"});
    EXPECT_EQ(built.exitCode, 0) << built.err;
    EXPECT_EQ(Rovane::Core::Versions::LoadVersion(Path("server/DLC/ver")), 1);

    Write(SCENE, SceneWith(R"({"id": 10, "name": "Enemy", "components": [{"type": "ClassBind", "fields": {"ScriptsToBind": [
        {"Namespace": "", "Class": "Program"}]}}]})"));
    CommandResult unbound = Rovane({"build", "game", "--version", "2", "--out", "server"});
    EXPECT_EQ(unbound.exitCode, 1);
    EXPECT_NE(unbound.err.find("binds the class Program,"), std::string::npos) << unbound.err;
}

TEST_F(BuildCommandTest, AVersionNotAboveThePublishedOneIsRefusedUnlessForced) {
    NewProject();
    ASSERT_EQ(Rovane({"build", "game", "--version", "3", "--out", "server"}).exitCode, 0);
    const std::string published = Read("server/DLC/ver");
    for (const char* version : {"3", "2"}) {
        CommandResult refused = Rovane({"build", "game", "--version", version, "--out", "server"});
        EXPECT_EQ(refused.exitCode, 1) << version;
        EXPECT_NE(refused.err.find("server/DLC already publishes version 3; give --version 4 or higher"),
                  std::string::npos)
            << refused.err;
        EXPECT_EQ(Read("server/DLC/ver"), published) << "nothing was published";
    }
    CommandResult forced = Rovane({"build", "game", "--version", "2", "--out", "server", "--force"});
    EXPECT_EQ(forced.exitCode, 0) << forced.err;
    EXPECT_EQ(Rovane::Core::Versions::LoadVersion(Path("server/DLC/ver")), 2);
    // Unchanged sources keep the compiled assembly: a device on version 3 downloads only the manifest.
    EXPECT_NE(forced.out.find("the scripts are unchanged"), std::string::npos) << forced.out;
    EXPECT_NE(forced.out.find("a device on version 3 downloads 0 files"), std::string::npos) << forced.out;
}

TEST_F(BuildCommandTest, AnotherPlatformPublishesIntoItsOwnFolder) {
    NewProject();
    CommandResult built = Rovane({"build", "game", "--version", "1", "--out", "server", "--platform", "Android"});
    ASSERT_EQ(built.exitCode, 0) << built.err;
    EXPECT_TRUE(base::FileExists(Path("server/DLC/Android/ver")));
    EXPECT_FALSE(base::FileExists(Path("server/DLC/ver")));
    // The host's platform later publishes beside it and leaves it alone.
    ASSERT_EQ(Rovane({"build", "game", "--version", "1", "--out", "server"}).exitCode, 0);
    EXPECT_TRUE(base::FileExists(Path("server/DLC/ver")));
    EXPECT_TRUE(base::FileExists(Path("server/DLC/Android/ver")));
}

TEST_F(BuildCommandTest, ASignedBuildPublishesItsStatementAndAnUnsignedOneTakesItAway) {
    NewProject();
    ASSERT_EQ(Rovane({"keygen", "--out", "release"}).exitCode, 0);
    CommandResult built = Rovane({"build", "game", "--version", "1", "--out", "server", "--sign-key", "release.key"});
    ASSERT_EQ(built.exitCode, 0) << built.err;
    EXPECT_NE(built.out.find("signed version 1 with key"), std::string::npos) << built.out;
    auto statement = Rovane::Core::SignedStatement::Open(Read("server/DLC/ver.sig"),
                                                         Rovane::Core::TrustedKey::LoadFile(Path("release.pub")));
    EXPECT_NO_THROW(statement.CheckCovers(Read("server/DLC/ver")));
    EXPECT_EQ(statement.version, 1);
    // A key that is not there stops the build before anything is published.
    CommandResult missing = Rovane({"build", "game", "--version", "2", "--out", "server", "--sign-key", "none.key"});
    EXPECT_EQ(missing.exitCode, 1);
    EXPECT_EQ(Rovane::Core::Versions::LoadVersion(Path("server/DLC/ver")), 1);
    // Unsigned: the earlier statement would vouch for other bytes, so it goes.
    ASSERT_EQ(Rovane({"build", "game", "--version", "2", "--out", "server"}).exitCode, 0);
    EXPECT_FALSE(base::FileExists(Path("server/DLC/ver.sig")));
}

}  // namespace
