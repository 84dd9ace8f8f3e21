// `rovane new` and `rovane build` as a developer meets them: the template
// builds, a non-empty folder is refused, and each kind of mistake (content
// that does not read, an unknown component type or field, a value that does
// not fit, a reference to a missing object, a sprite reference to a missing,
// wrong or damaged file, a binding record naming a class the scripts lack, a
// compile error, a version that is not above the published one) fails with exit 1, names the file and the
// place, and publishes nothing.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "base/binary_reader.h"
#include "base/files.h"
#include "engine/ui/rgba_image.h"
#include "formats/signed_statement.h"
#include "formats/trusted_key.h"
#include "formats/utility.h"
#include "formats/vfile.h"
#include "launcher/versions.h"
#include "tests/support/command_runner.h"

namespace rovane::app {

namespace {

namespace fs = std::filesystem;
using rovane::test_support::CommandResult;
using rovane::test_support::RunRovane;
using rovane::test_support::RunSettings;

// Relative to the test's folder, where the command also runs. The same text therefore serves to
// write a file and to find its name in the error output.
constexpr const char* SCENE = "game/Assets/HotUpdateResources/Scene/Game.scene";
constexpr const char* PREFAB = "game/Assets/HotUpdateResources/Prefab/Coin.prefab";
constexpr const char* PROGRAM = "game/Scripts/Program.cs";
constexpr const char* SPRITE = "game/Assets/HotUpdateResources/Sprites/Runner.png";

// A scene object drawn with the sprite at `path` (a path in the project).
std::string RunnerNaming(const std::string& path) {
    // The path is inserted as it is, without JSON escapes, so it must hold no quote or backslash.
    // The object's id is 9, which must be free in the scene it is added to.
    return R"({"id": 9, "name": "Runner", "components": [{"type": "SpriteRenderer", "fields": {"sprite": {"asset": ")" +
           path + R"(", "type": "Sprite"}, "sortingOrder": 1}}]})";
}

// Gives each test a temporary folder of its own and runs the built program in it, so projects,
// keys and server folders of different tests do not meet.
class BuildCommandTest : public ::testing::Test {
  public:
    void SetUp() override {
        // A fatal failure in SetUp keeps the test body from running, so a missing program gives
        // this one message instead of a failure for every command.
        ASSERT_TRUE(base::FileExists(rovane::test_support::RovaneBinary()))
            << "build the rovane target first";
        settings.folder = folder.Path();
        // A key set in the developer's own shell must not reach the command, or the result would
        // depend on who runs the test.
        settings.environment = {{"ROVANE_HOTFIX_KEY", std::nullopt}};
    }

    CommandResult Rovane(const std::vector<std::string>& arguments) { return RunRovane(arguments, settings); }
    std::string Path(const std::string& relative) const { return folder.Path() + "/" + relative; }
    std::string Read(const std::string& relative) const {
        // A missing file reads as empty text, so a later search in it fails the expectation
        // instead of throwing.
        return base::ReadFile(Path(relative)).value_or("");
    }
    void Write(const std::string& relative, const std::string& text) const {
        // Makes the parent folders first, so a test may write into a folder the template does not
        // have.
        fs::create_directories(fs::path(Path(relative)).parent_path());
        base::WriteFileAtomic(Path(relative), text);
    }
    // A fresh project "game" from the template.
    void NewProject() {
        // Removed first because the command refuses a folder that holds anything. Other folders,
        // such as a server from an earlier build, stay.
        base::RemoveAll(Path("game"));
        CommandResult made = Rovane({"new", "game"});
        // A fatal assertion here leaves only this helper; the calling test goes on.
        ASSERT_EQ(made.exitCode, 0) << made.err;
    }
    // The scene with one more object (a JSON object text) at the end.
    std::string SceneWith(const std::string& object) const {
        std::string scene = Read(SCENE);
        // Cuts at the last "]}" and closes the list again, so {"objects": [A]} becomes {"objects":
        // [A,B and then "]}" on its own line. The scene must end in an unbroken "]}" and hold at
        // least one object, or the comma would be wrong. The result ends the same way, so objects
        // can be added one after another.
        const size_t end = scene.rfind("]}");
        return scene.substr(0, end) + "," + object + "\n]}\n";
    }

    // The scene with one more object "Greeter" that binds TitleGreeter and
    // fills members from `fields` (JSON object texts).
    std::string SceneWithGreeterFields(const std::string& fields) const {
        // RequireBindFields is true here, which is what makes the build look at the field records.
        // The closing text after the fields ends, from the inside out, the Fields list, the
        // record, ScriptsToBind, the fields object, the component, the component list and the
        // object.
        return SceneWith(
            R"({"id": 9, "name": "Greeter", "components": [{"type": "ClassBind", "fields": {"ScriptsToBind": [
            {"Namespace": "HotUpdateScripts", "Class": "TitleGreeter", "ActiveAfter": true, "RequireBindFields": true,
             "UseConstructor": true, "Fields": [)" +
            fields + "]}]}}]}");
    }

    base::TemporaryFolder folder{"rovane-build-test"};
    RunSettings settings;
};

// Covers three targets: a folder with a file in it and a plain file, which are refused, and an
// empty or absent folder, which is filled.
TEST_F(BuildCommandTest, NewRefusesAFolderThatHoldsAnything) {
    fs::create_directories(Path("taken"));
    Write("taken/notes.txt", "mine");
    CommandResult refused = Rovane({"new", "taken"});
    EXPECT_EQ(refused.exitCode, 1);
    EXPECT_NE(refused.err.find("taken is not empty"), std::string::npos) << refused.err;
    // The refusal must come before any writing: the file that was there is unchanged and no
    // project file lies beside it.
    EXPECT_EQ(Read("taken/notes.txt"), "mine");
    EXPECT_FALSE(fs::exists(Path("taken/rovane.json")));

    // A path that is a file is refused as well, not replaced.
    Write("file", "x");
    EXPECT_EQ(Rovane({"new", "file"}).exitCode, 1);

    // An empty folder is fine; each project gets its own key.
    fs::create_directories(Path("empty"));
    ASSERT_EQ(Rovane({"new", "empty"}).exitCode, 0);
    ASSERT_EQ(Rovane({"new", "other"}).exitCode, 0);
    // Two missing keys would both read as empty and fail here too, so this also shows that the
    // files were written.
    EXPECT_NE(Read("empty/hotfix.key"), Read("other/hotfix.key"));
    // The project takes its name from the folder given on the command line.
    EXPECT_NE(Read("empty/rovane.json").find("\"name\": \"empty\""), std::string::npos)
        << Read("empty/rovane.json");
    EXPECT_NE(Read("empty/rovane.json").find("\"type\": \"HotUpdateScripts.Program\""), std::string::npos);
}

// Each row spoils a fresh project in one way and lists the texts the error output must contain. To
// add a kind of mistake, add a row; the loop at the end holds the checks that all rows share.
TEST_F(BuildCommandTest, MistakesFailWithTheirFileAndPlaceAndPublishNothing) {
    struct Case {
        const char* name;
        // Gets the fixture as an argument, since the table is built from plain lambdas that
        // capture nothing.
        std::function<void(BuildCommandTest&)> spoil;
        std::vector<std::string> expected;  // texts of stderr (the file, the place, what)
    };
    const Case cases[] = {
        {"not valid JSON",
         [](BuildCommandTest& t) {
             // The comma before the closing brace is the mistake. It stands on the second line of
             // the text, hence the ":2:" expected after the file name.
             t.Write(SCENE, "{\"objects\": [\n  {\"id\": 1, \"name\": \"A\",}\n]}\n");
         },
         {std::string(SCENE) + ":2:", "not valid JSON"}},
        {"unknown component type",
         [](BuildCommandTest& t) {
             // Two letters of Text are swapped, which is near enough for the build to suggest the
             // right name.
             t.Write(SCENE, t.SceneWith(R"({"id": 9, "name": "Score", "components": [{"type": "Txet"}]})"));
         },
         {SCENE, "object 9 \"Score\"", "unknown component type \"Txet\" (did you mean Text?)"}},
        {"unknown field",
         [](BuildCommandTest& t) {
             // Replaces the whole prefab, so this row also shows that prefabs are checked like
             // scenes and that the error names the prefab's file.
             t.Write(
                 PREFAB,
                 R"({"objects": [{"id": 1, "name": "Coin", "components": [{"type": "Text", "fields": {"txt": "o"}}]}]})");
         },
         {PREFAB, "object 1 \"Coin\"", "component Text", "unknown field \"txt\" of Text"}},
        {"unknown field of the object's own transform",
         [](BuildCommandTest& t) {
             // The transform stores localPosition, the name a later test builds with; position is
             // not a stored field. Without this row, a transform's unknown fields could be skipped
             // unnoticed, as it belongs to the object itself.
             t.Write(
                 SCENE,
                 t.SceneWith(
                     R"({"id": 9, "name": "Hero", "components": [{"type": "Transform", "fields": {"position": {"x": 1}}}]})"));
         },
         {SCENE, "object 9 \"Hero\"", "unknown field \"position\" of Transform"}},
        {"value of the wrong kind",
         [](BuildCommandTest& t) {
             // The field exists and only its value is wrong, so the message gives the field's type
             // as well as its name.
             t.Write(
                 SCENE,
                 t.SceneWith(
                     R"({"id": 9, "name": "Big", "components": [{"type": "Text", "fields": {"fontSize": "large"}}]})"));
         },
         {SCENE, "object 9 \"Big\"", "field fontSize (int): expected an integer"}},
        {"reference to a missing object",
         [](BuildCommandTest& t) {
             // The value has the right form for a reference, so only a look through the document's
             // ids can find the mistake.
             t.Write(
                 SCENE,
                 t.SceneWith(
                     R"({"id": 9, "name": "List", "components": [{"type": "ScrollRect", "fields": {"content": {"ref": 42}}}]})"));
         },
         {SCENE, "field content refers to the object id 42"}},
        {"sprite reference to a missing file",
         [](BuildCommandTest& t) {
             // "Runer" lacks an n. The error must repeat the path as written, so that the
             // developer can find the slip.
             t.Write(SCENE, t.SceneWith(RunnerNaming("Assets/HotUpdateResources/Sprites/Runer.png")));
         },
         {SCENE, "object 9 \"Runner\"", "component SpriteRenderer",
          "field sprite refers to the asset Assets/HotUpdateResources/Sprites/Runer.png, which the project "
          "does not have"}},
        {"sprite reference to a text file",
         [](BuildCommandTest& t) {
             // The file is there, so the build gets past the test for a missing asset and must
             // compare kinds: a .txt file is a TextAsset, while the field asks for a Sprite.
             t.Write("game/Assets/HotUpdateResources/Sprites/Runner.txt", "not a picture");
             t.Write(SCENE, t.SceneWith(RunnerNaming("Assets/HotUpdateResources/Sprites/Runner.txt")));
         },
         {SCENE,
          "field sprite refers to the asset Assets/HotUpdateResources/Sprites/Runner.txt, which is a "
          "TextAsset, not a Sprite"}},
        {"sprite reference to a damaged picture",
         [](BuildCommandTest& t) {
             // Starts with the PNG signature and goes on with plain text, so a check of the first
             // bytes alone would let it pass. The error names the prefab that uses the picture,
             // not only the picture.
             t.Write(SPRITE, "\x89PNG\r\n\x1a\n and then nothing");
             t.Write(
                 PREFAB,
                 R"({"objects": [{"id": 1, "name": "Coin", "components": [{"type": "Image", "fields": {"sprite": {"asset": "Assets/HotUpdateResources/Sprites/Runner.png", "type": "Sprite"}}}]}]})");
         },
         {PREFAB, "component Image",
          "field sprite: the sprite Assets/HotUpdateResources/Sprites/Runner.png is no readable PNG"}},
        {"sprite reference out of the project",
         [](BuildCommandTest& t) { t.Write(SCENE, t.SceneWith(RunnerNaming("../outside.png"))); },
         {SCENE, "field sprite refers to the asset ../outside.png, which the project does not have"}},
        {"sprite renderer field of the wrong kind",
         [](BuildCommandTest& t) {
             // The same kind of mistake as with fontSize above, here on a sprite renderer, so that
             // the check is seen to cover this component too.
             t.Write(
                 SCENE,
                 t.SceneWith(
                     R"({"id": 9, "name": "Runner", "components": [{"type": "SpriteRenderer", "fields": {"sortingOrder": "front"}}]})"));
         },
         {SCENE, "field sortingOrder (int): expected an integer"}},
        {"unknown parent",
         [](BuildCommandTest& t) {
             // No component is involved: the parent link of the object itself is checked against
             // the ids of the document.
             t.Write(SCENE, t.SceneWith(R"({"id": 9, "name": "Lost", "parent": 77})"));
         },
         {SCENE, "the parent 77 is not in the document"}},
        {"unknown bound class",
         [](BuildCommandTest& t) {
             // The first record is valid, so the message must count to ScriptsToBind[1] and not
             // just name the component. The parent is object 1, the Canvas, which is why the
             // object is shown by its path "Canvas/Player".
             t.Write(
                 SCENE,
                 t.SceneWith(
                     R"({"id": 9, "name": "Player", "parent": 1, "components": [{"type": "ClassBind", "fields": {"ScriptsToBind": [
                 {"Namespace": "HotUpdateScripts", "Class": "Program", "ActiveAfter": true, "RequireBindFields": false, "UseConstructor": true, "Fields": []},
                 {"Namespace": "HotUpdateScripts", "Class": "PlayerController", "ActiveAfter": true, "RequireBindFields": true, "UseConstructor": true, "Fields": []}]}}]})"));
         },
         {SCENE, "object 9 \"Canvas/Player\"", "ScriptsToBind[1]",
          "binds the class HotUpdateScripts.PlayerController, which the game assembly does not have"}},
        {"binding field of a member the class lacks",
         [](BuildCommandTest& t) {
             // The class exists and the kind is a valid one; only the member name is misspelt,
             // with title written as titel.
             t.Write(SCENE, t.SceneWithGreeterFields(
                                R"({"fieldType": 12, "fieldName": "titel", "value": "Title"})"));
         },
         {SCENE, "object 9 \"Greeter\"", "ScriptsToBind[0], Fields[0]",
          "field titel: HotUpdateScripts.TitleGreeter has no field or property titel"}},
        {"binding field whose kind is a name, not a number",
         [](BuildCommandTest& t) {
             // The kind is stored as a number. A readable name such as "Int" must be refused and
             // shown as found, not taken as some default kind.
             t.Write(SCENE, t.SceneWithGreeterFields(
                                R"({"fieldType": "Int", "fieldName": "_shown", "value": "1"})"));
         },
         {SCENE, "ScriptsToBind[0], Fields[0]", "field fieldType: expected the number of a value kind",
          "found \"Int\""}},
        {"binding field of a kind number that does not exist",
         [](BuildCommandTest& t) {
             // A whole number passes the check of the row above, so this one needs a test of the
             // range of kinds.
             t.Write(SCENE,
                     t.SceneWithGreeterFields(R"({"fieldType": 14, "fieldName": "_shown", "value": "1"})"));
         },
         {SCENE, "ScriptsToBind[0], Fields[0]", "there is no value kind 14"}},
        {"binding field whose value its kind cannot read",
         [](BuildCommandTest& t) {
             // Both records fill the same member with the same kind. The first can be read, so the
             // error must point at Fields[1] and quote "fast".
             t.Write(
                 SCENE,
                 t.SceneWithGreeterFields(
                     R"({"fieldType": 6, "fieldName": "_shown", "value": "0.5"}, {"fieldType": 6, "fieldName": "_shown", "value": "fast"})"));
         },
         {SCENE, "ScriptsToBind[0], Fields[1]", "field _shown: the value \"fast\" is no Float"}},
        {"binding field whose kind its member cannot hold",
         [](BuildCommandTest& t) {
             // "x" is a good value for a String. What fails is the fit between the kind and the
             // member, which is a System.Single.
             t.Write(SCENE,
                     t.SceneWithGreeterFields(R"({"fieldType": 9, "fieldName": "_shown", "value": "x"})"));
         },
         {SCENE, "ScriptsToBind[0], Fields[0]",
          "field _shown: a String value does not fit the member's type System.Single"}},
        {"binding field referring to a missing object",
         [](BuildCommandTest& t) {
             // The value is empty because the object is given by reference, and the reference
             // inside the record is checked like one in a component's field.
             t.Write(
                 SCENE,
                 t.SceneWithGreeterFields(
                     R"({"fieldType": 11, "fieldName": "title", "value": "", "sceneObject": {"ref": 42}})"));
         },
         {SCENE, "ScriptsToBind[0], Fields[0]",
          "field sceneObject refers to the object id 42, which the document does not have"}},
        {"compile error",
         [](BuildCommandTest& t) {
             std::string source = t.Read(PROGRAM);
             // The 10 is the length of "Log.Print(", so the parenthesis goes out and comes back
             // with the new name. If the template no longer has this call, find gives npos and
             // replace throws.
             source.replace(source.find("Log.Print("), 10, "Log.Prnt(");
             t.Write(PROGRAM, source);
         },
         {std::string(PROGRAM) + ":", ": error CS", "Prnt", "did not compile (1 error)"}},
        {"two compile errors, counted",
         [](BuildCommandTest& t) {
             std::string source = t.Read(PROGRAM);
             source.replace(source.find("Log.Print("), 10, "Log.Prnt(");
             // Searched from the end, so a second call is spoilt and not the first one again. The
             // template must have at least two such calls for this row to work.
             source.replace(source.rfind("Log.Print("), 10, "Log.Pint(");
             t.Write(PROGRAM, source);
         },
         {"Prnt", "Pint", "did not compile (2 errors)"}},
        {"no entry",
         [](BuildCommandTest& t) {
             std::string source = t.Read(PROGRAM);
             // The text replaced is 14 characters long. The method gets another name but stays
             // valid code, so the failure comes from the search for the entry and not from the
             // compiler.
             source.replace(source.find("void RunGame()"), 14, "void Begin()");
             t.Write(PROGRAM, source);
         },
         {"no class HotUpdateScripts.Program with a static method RunGame()"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A new project for each row, so that one row's mistake does not show up in the next.
        NewProject();
        c.spoil(*this);
        CommandResult result = Rovane({"build", "game", "--version", "1", "--out", "server"});
        EXPECT_EQ(result.exitCode, 1) << result.out;
        // Each text is looked for by itself, so the wording between them may change without
        // breaking the test.
        for (const std::string& text : c.expected)
            EXPECT_NE(result.err.find(text), std::string::npos) << text << "\n" << result.err;
        EXPECT_NE(result.err.find("nothing was published"), std::string::npos) << result.err;
        // The server folder itself must be absent, not just its version file. All rows share this
        // path, so a row that did publish would make the rows after it fail here too.
        EXPECT_FALSE(fs::exists(Path("server"))) << "nothing is published";
    }
}

// A camera and a sprite renderer whose sprite is a PNG of the project build,
// and the picture is packed with the other assets.
TEST_F(BuildCommandTest, AWorldWithACameraAndASpriteBuilds) {
    NewProject();
    // The Sprites folder is made first so that the picture can be written whether or not the
    // template has one.
    fs::create_directories(fs::path(Path(SPRITE)).parent_path());
    // A real picture, 4 by 4 pixels in opaque red, since the build reads the PNG and refuses one
    // it cannot decode.
    engine::RgbaImage(4, 4, {255, 0, 0, 255}).WritePng(Path(SPRITE));
    Write(
        SCENE,
        SceneWith(
            R"({"id": 10, "name": "Camera", "components": [{"type": "Camera", "fields": {"orthographicSize": 4, "backgroundColor": {"r": 0, "g": 0, "b": 0.5, "a": 1}}}]})"));
    // Reads the scene just written, so it now holds both the camera with id 10 and the sprite
    // object with id 9.
    Write(SCENE, SceneWith(RunnerNaming("Assets/HotUpdateResources/Sprites/Runner.png")));
    CommandResult built = Rovane({"build", "game", "--version", "1", "--out", "server"});
    ASSERT_EQ(built.exitCode, 0) << built.err;
    std::string packed;
    // Joins all the published files into one text. The order of the files does not matter and the
    // test need not know which of them holds the picture; the asset's path only has to appear
    // somewhere.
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
    // The version is read back from the published file with the launcher's own reader, not taken
    // from the command's output.
    EXPECT_EQ(launcher::Versions::LoadVersion(Path("server/DLC/ver")), 1);

    // Added to the scene that has just been built, so the empty namespace is the only new thing
    // that can make the next build fail.
    Write(
        SCENE,
        SceneWith(
            R"({"id": 10, "name": "Enemy", "components": [{"type": "ClassBind", "fields": {"ScriptsToBind": [
        {"Namespace": "", "Class": "Program"}]}}]})"));
    // Version 2 is above the published 1, so a refusal cannot come from the version check.
    CommandResult unbound = Rovane({"build", "game", "--version", "2", "--out", "server"});
    EXPECT_EQ(unbound.exitCode, 1);
    // The comma right after Program matters: it shows the class was looked up without a namespace,
    // as the default one would stand before the name.
    EXPECT_NE(unbound.err.find("binds the class Program,"), std::string::npos) << unbound.err;
}

// The counterpart of the rows above that must fail: here each record can be read and fits its
// member, or is not looked at.
TEST_F(BuildCommandTest, FieldRecordsThatFillTheirMembersBuild) {
    NewProject();
    // Kept so that the second half starts from the template's scene again, without the Greeter
    // that is added next.
    const std::string scene = Read(SCENE);
    // The binder's widening (a Short, 32 bits, into a float), objects by name and by reference.
    Write(SCENE, SceneWithGreeterFields(R"({"fieldType": 6, "fieldName": "_shown", "value": "1.5"},
        {"fieldType": 0, "fieldName": "_shown", "value": "-3"},
        {"fieldType": 6, "fieldName": "_shown", "value": "1,250.5"},
        {"fieldType": 12, "fieldName": "title", "value": "Title.Text"},
        {"fieldType": 12, "fieldName": "title", "value": "", "sceneObject": {"ref": 2}})"));
    // The records before this fill _shown and title several times over, which is allowed. They
    // cover a negative whole number, a number with a thousands separator ("1,250.5"), an object
    // found by name and one found by its id.
    CommandResult filled = Rovane({"build", "game", "--version", "1", "--out", "server"});
    EXPECT_EQ(filled.exitCode, 0) << filled.err;
    // Without RequireBindFields the binder never reads the records.
    Write(SCENE, scene);
    // The record names a member "gone" and gives it a String. With RequireBindFields set this kind
    // of record is a mistake, as the table above shows for titel; with it off, the build must let
    // it pass.
    Write(
        SCENE,
        SceneWith(
            R"({"id": 9, "name": "Greeter", "components": [{"type": "ClassBind", "fields": {"ScriptsToBind": [
        {"Class": "TitleGreeter", "RequireBindFields": false, "Fields": [{"fieldType": 9, "fieldName": "gone", "value": "x"}]}]}}]})"));
    CommandResult unread = Rovane({"build", "game", "--version", "2", "--out", "server"});
    EXPECT_EQ(unread.exitCode, 0) << unread.err;
}

TEST_F(BuildCommandTest, AVersionNotAboveThePublishedOneIsRefusedUnlessForced) {
    NewProject();
    // Starts at 3 so that there is room for a lower version that is still a valid number.
    ASSERT_EQ(Rovane({"build", "game", "--version", "3", "--out", "server"}).exitCode, 0);
    const std::string published = Read("server/DLC/ver");
    // Covers the same version and a lower one. Both get the advice to use 4, which is the
    // published 3 plus one, whatever number was asked for.
    for (const char* version : {"3", "2"}) {
        CommandResult refused = Rovane({"build", "game", "--version", version, "--out", "server"});
        EXPECT_EQ(refused.exitCode, 1) << version;
        EXPECT_NE(refused.err.find("server/DLC already publishes version 3; give --version 4 or higher"),
                  std::string::npos)
            << refused.err;
        // Compares the whole file, so a rewrite that kept the number but changed a record would be
        // noticed as well.
        EXPECT_EQ(Read("server/DLC/ver"), published) << "nothing was published";
    }
    // The same number that was refused in the loop, now with --force, so the flag alone makes the
    // difference.
    CommandResult forced = Rovane({"build", "game", "--version", "2", "--out", "server", "--force"});
    EXPECT_EQ(forced.exitCode, 0) << forced.err;
    EXPECT_EQ(launcher::Versions::LoadVersion(Path("server/DLC/ver")), 2);
    // Unchanged sources keep the compiled assembly: a device on version 3 downloads only the manifest.
    EXPECT_NE(forced.out.find("the scripts are unchanged"), std::string::npos) << forced.out;
    EXPECT_NE(forced.out.find("a device on version 3 downloads 0 files"), std::string::npos) << forced.out;
}

TEST_F(BuildCommandTest, AnotherPlatformPublishesIntoItsOwnFolder) {
    NewProject();
    CommandResult built =
        Rovane({"build", "game", "--version", "1", "--out", "server", "--platform", "Android"});
    ASSERT_EQ(built.exitCode, 0) << built.err;
    // Android gets a folder under DLC, while the host's platform writes to DLC itself, so the two
    // sets of files can share one server.
    EXPECT_TRUE(base::FileExists(Path("server/DLC/Android/ver")));
    EXPECT_FALSE(base::FileExists(Path("server/DLC/ver")));
    // The host's platform later publishes beside it and leaves it alone.
    ASSERT_EQ(Rovane({"build", "game", "--version", "1", "--out", "server"}).exitCode, 0);
    EXPECT_TRUE(base::FileExists(Path("server/DLC/ver")));
    EXPECT_TRUE(base::FileExists(Path("server/DLC/Android/ver")));
}

TEST_F(BuildCommandTest, ASignedBuildPublishesItsStatementAndAnUnsignedOneTakesItAway) {
    NewProject();
    // Writes a pair of files from one name: release.key signs the build below and release.pub
    // checks the result.
    ASSERT_EQ(Rovane({"keygen", "--out", "release"}).exitCode, 0);
    CommandResult built =
        Rovane({"build", "game", "--version", "1", "--out", "server", "--sign-key", "release.key"});
    ASSERT_EQ(built.exitCode, 0) << built.err;
    EXPECT_NE(built.out.find("signed version 1 with key"), std::string::npos) << built.out;
    auto statement = formats::SignedStatement::Open(Read("server/DLC/ver.sig"),
                                                    formats::TrustedKey::LoadFile(Path("release.pub")));
    // Opening the statement needs the public key, and this call then ties it to the exact bytes of
    // the published version file. A valid signature over another file would not pass.
    EXPECT_NO_THROW(statement.CheckCovers(Read("server/DLC/ver")));
    EXPECT_EQ(statement.version, 1);
    // A key that is not there stops the build before anything is published.
    CommandResult missing =
        Rovane({"build", "game", "--version", "2", "--out", "server", "--sign-key", "none.key"});
    EXPECT_EQ(missing.exitCode, 1);
    // The failed build left version 1 in place, which is also why version 2 is still free for the
    // unsigned build below.
    EXPECT_EQ(launcher::Versions::LoadVersion(Path("server/DLC/ver")), 1);
    // Unsigned: the earlier statement would vouch for other bytes, so it goes.
    ASSERT_EQ(Rovane({"build", "game", "--version", "2", "--out", "server"}).exitCode, 0);
    EXPECT_FALSE(base::FileExists(Path("server/DLC/ver.sig")));
}

// Links are packed under their own names when they stay in the project (as
// build-bundles packs them); one that leads out is refused by name and
// nothing is published, whether it points at a file or a folder.
TEST_F(BuildCommandTest, ALinkOutOfTheProjectIsRefusedByNameAndOneInsideIsPublished) {
    // The targets lie beside the project in the test's own folder, so they exist and can be read;
    // being outside the project is the only reason to refuse them.
    Write("secret.txt", "not for the server\n");
    fs::create_directories(Path("outside"));
    Write("outside/notes.txt", "not for the server either\n");
    const std::string link = "game/Assets/HotUpdateResources/TextAsset/Linked.txt";
    struct Case {
        const char* what;
        // Stored in the link as it is, so a relative target counts from the link's own folder.
        // Four steps up from game/Assets/HotUpdateResources/TextAsset reach the test's folder,
        // where secret.txt lies, while "Greeting.txt" stays next to the link.
        std::string target;  // what the link points to
        bool refused;
    };
    const Case cases[] = {
        {"a file out of the project", Path("secret.txt"), true},
        {"a relative link out of the project", "../../../../secret.txt", true},
        {"a folder out of the project", Path("outside"), true},
        {"a file inside the project", "Greeting.txt", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        NewProject();
        // Each case builds version 1, and the check below that nothing was published needs a
        // server with no earlier files.
        base::RemoveAll(Path("server"));
        fs::create_symlink(c.target, Path(link));
        CommandResult result = Rovane({"build", "game", "--version", "1", "--out", "server"});
        if (c.refused) {
            EXPECT_EQ(result.exitCode, 1) << result.out;
            // The message starts from the link's path in the project, which the developer can act
            // on, and not from the target.
            EXPECT_NE(result.err.find(link + " is a symbolic link that leads out of the project"),
                      std::string::npos)
                << result.err;
            EXPECT_FALSE(fs::exists(Path("server/DLC/ver"))) << "nothing is published";
            continue;
        }
        ASSERT_EQ(result.exitCode, 0) << result.err;
        // The target is packed under its own name as well and brings the same text. It is the
        // link's own path, looked for next, that shows the link was packed too.
        EXPECT_NE(Read("server/DLC/res").find(Read("game/Assets/HotUpdateResources/TextAsset/Greeting.txt")),
                  std::string::npos);
        EXPECT_NE(Read("server/DLC/res").find("Assets/HotUpdateResources/TextAsset/Linked.txt"),
                  std::string::npos);
    }
}

// An asset several times larger than the memory the build may use is packed,
// hashed and published without being held in memory (a sparse file: no disk
// blocks for the source).
TEST_F(BuildCommandTest, AnAssetLargerThanTheMemoryLimitBuilds) {
    constexpr uint64_t MIB = 1024 * 1024;
    // 1024 MiB, twice the 512 MiB of address space allowed below, so a step that read or mapped
    // the whole asset at once would fail.
    constexpr uint64_t ASSET = 1024 * MIB;
    NewProject();
    const std::string large = Path("game/Assets/HotUpdateResources/Other/Large.bin");
    fs::create_directories(base::FolderPart(large));
    { std::ofstream(large, std::ios::binary).put('\0'); }
    // Growing the file leaves a hole that reads as zeros. The stream above is a temporary and is
    // closed at the end of its statement, so its one byte is written before the size changes.
    fs::resize_file(large, ASSET);
    settings.addressSpaceLimit = 512 * MIB;
    CommandResult built = Rovane({"build", "game", "--version", "1", "--out", "server"});
    // Taken off again at once, so that the limit holds for this build alone.
    settings.addressSpaceLimit = 0;
    ASSERT_EQ(built.exitCode, 0) << built.err;
    const std::string bundle = Path("server/DLC/assets_hotupdateresources_other.bundle");
    // Greater and not equal, because the bundle holds more than the asset's bytes. A fatal check,
    // so the length can be read below without asking whether the file exists.
    ASSERT_GT(base::FileLength(bundle).value_or(0), static_cast<int64_t>(ASSET));
    auto ver = base::BinaryReader::OpenFile(Path("server/DLC/ver"));
    // The version number stands before the list of records and must be read past first.
    ver.ReadInt32();
    const std::vector<formats::VFile> records = formats::VFile::ReadList(ver);
    bool listed = false;
    for (const auto& record : records) {
        if (record.name != "assets_hotupdateresources_other.bundle") continue;
        listed = true;
        EXPECT_EQ(record.len, *base::FileLength(bundle));
        // The hash is worked out again from the published file, so the record is compared with
        // what a device would download.
        EXPECT_EQ(record.hash, formats::Utility::GetFileCRC32Hash(bundle));
    }
    // Without this the test would also pass if no record had the bundle's name, as the loop would
    // then check nothing.
    EXPECT_TRUE(listed);
    // The res file holds the asset's bytes too, so the build has to copy the large asset a second
    // time within the same limit.
    EXPECT_GT(base::FileLength(Path("server/DLC/res")).value_or(0), static_cast<int64_t>(ASSET));
}

// Staged, a build leaves the live server folder as it is (it is only read for
// the version) and lists the staged files in the order they are uploaded.
TEST_F(BuildCommandTest, AStagedBuildWritesTheStageAndListsTheUploadOrder) {
    NewProject();
    ASSERT_EQ(Rovane({"build", "game", "--version", "1", "--out", "server"}).exitCode, 0);
    // Read before the staged build, so that the live file can be compared byte for byte
    // afterwards.
    const std::string live = Read("server/DLC/ver");
    ASSERT_EQ(Rovane({"keygen", "--out", "release"}).exitCode, 0);
    // The stage gets version 2 and a signature, although the live folder has neither, so both must
    // come from this build alone.
    CommandResult staged = Rovane({"build", "game", "--version", "2", "--out", "server", "--stage", "stage",
                                   "--sign-key", "release.key", "--upload-order", "order.txt"});
    ASSERT_EQ(staged.exitCode, 0) << staged.err;
    EXPECT_EQ(Read("server/DLC/ver"), live);
    EXPECT_EQ(launcher::Versions::LoadVersion(Path("stage/DLC/ver")), 2);
    std::vector<std::string> order;
    std::istringstream lines(Read("order.txt"));
    for (std::string line; std::getline(lines, line);) order.push_back(line);
    // A fatal check, since the next step goes back three places from the end. Four lines also mean
    // at least one file besides those three.
    ASSERT_GE(order.size(), 4u);
    // The version file comes last and its signature just before it, so the content is in place by
    // the time a device can read the new version.
    EXPECT_EQ(std::vector<std::string>(order.end() - 3, order.end()),
              (std::vector<std::string>{"DLC/res", "DLC/ver.sig", "DLC/ver"}));
    // Every line is a staged file, and every staged file is listed.
    size_t files = 0;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(Path("stage")))
        files += entry.is_regular_file() ? 1 : 0;
    // The equal counts and the check below belong together: one finds staged files that the list
    // leaves out, the other finds lines that name no file.
    EXPECT_EQ(files, order.size());
    for (const std::string& name : order) EXPECT_TRUE(base::FileExists(Path("stage/" + name))) << name;
    // A version not above the live one is still refused.
    CommandResult again = Rovane({"build", "game", "--version", "1", "--out", "server", "--stage", "other"});
    // The stage used here is a new one, so the version that stands in the way can only be the one
    // in the live folder.
    EXPECT_EQ(again.exitCode, 1);
}

}  // namespace

}  // namespace rovane::app
