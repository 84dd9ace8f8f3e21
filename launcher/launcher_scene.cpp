/*
 * Describes the launcher scene as a JSON document built in code and registers it as a built-in
 * scene. Register() makes the component types known, stores the document of the settings under
 * NAME and leaves a callback that reads it back whenever the scene is loaded, so a return to the
 * launcher builds it anew from the same settings. The small helpers each make one component,
 * reference or object; objects point at each other by ObjectId.
 */
#include "launcher/launcher_scene.h"

#include <mutex>

#include "engine/assets/built_in_resources.h"
#include "engine/core/engine.h"
#include "engine/core/field_table.h"
#include "engine/scene/scene_format.h"
#include "engine/ui/text.h"
#include "engine/ui/ui_types.h"
#include "launcher/buildin_scene_loader.h"
#include "launcher/downloader.h"
#include "launcher/network_monitor.h"
#include "launcher/update_screen.h"
#include "launcher/updater.h"
#include "script/hotfix/init.h"

namespace rovane::launcher {

namespace {

using nlohmann::json;

// Document ids of the scene's objects.
enum ObjectId : int {
    // Ids start at 1 because Document() uses 0 as the parent of objects at the root. They must
    // stay distinct, as parents and component references are looked up by them.
    UPDATER = 1,
    SCREEN = 2,
    PROGRESS_TEXT = 3,
    PROGRESS_BAR = 4,
    VERSION = 5,
    START_BUTTON = 6,
    START_LABEL = 7,
    INIT = 8,
    BACKGROUND = 9,
};

// The screen's colours (the look is the app's own).
constexpr float BACKGROUND_COLOR[] = {0.09f, 0.13f, 0.21f, 1};

// Sets no anchors, so the component's defaults apply. Measured from the centre of the 1920 by 1080
// reference, the version label (x -740, width 400, y 500, height 40) has its left edge at -940 and
// its top at 520, which is 20 units inside both screen edges.
json Rect(float x, float y, float width, float height) {
    // In nlohmann::json a braced list becomes an object when each element is a pair starting with
    // a string, and an array otherwise, so the number of braces decides the shape throughout this
    // code.
    return {{"type", "RectTransform"},
            {"fields",
             {{"anchoredPosition", {{"x", x}, {"y", y}}}, {"sizeDelta", {{"x", width}, {"y", height}}}}}};
}

// A rectangle that covers its parent's.
json Stretched() {
    // With the anchors in opposite corners, sizeDelta is the difference from the parent's size; 0
    // keeps both equal at every resolution.
    return {{"type", "RectTransform"},
            {"fields",
             {{"anchorMin", {{"x", 0}, {"y", 0}}},
              {"anchorMax", {{"x", 1}, {"y", 1}}},
              {"sizeDelta", {{"x", 0}, {"y", 0}}}}}};
}

json Label(const std::string& text, int fontSize,
           engine::TextAnchor alignment = engine::TextAnchor::MiddleCenter) {
    // The enum is stored as its number, since JSON has no type for it.
    return {{"type", "Text"},
            {"fields", {{"text", text}, {"fontSize", fontSize}, {"alignment", static_cast<int>(alignment)}}}};
}

// Taking the array by reference fixes its length: a colour without its alpha does not compile.
json Image(const float (&color)[4]) {
    return {{"type", "Image"},
            {"fields", {{"color", {{"r", color[0]}, {"g", color[1]}, {"b", color[2]}, {"a", color[3]}}}}}};
}

// Names the component type as well as the object, because one object holds several components. The
// compiler checks neither, so both must match what Document() puts on that object.
json ComponentRef(int id, const char* type) {
    return {{"ref", id}, {"component", type}};
}

json Object(int id, const std::string& name, int parent, json components) {
    return {{"id", id}, {"name", name}, {"parent", parent}, {"components", std::move(components)}};
}

}  // namespace

// The remaining settings keep the initial values of LauncherSettings.
LauncherSettings LauncherScene::Defaults() {
    LauncherSettings settings;
    settings.baseURL = Updater::DEFAULT_BASE_URL;
    settings.gameScene = Updater::DEFAULT_GAME_SCENE;
    return settings;
}

void LauncherScene::RegisterTypes() {
    // Repeated calls register nothing twice; if a registration throws, call_once lets the next
    // call try again.
    static std::once_flag once;
    std::call_once(once, [] {
        engine::RegisterUiTypes();
        script::Init::RegisterType();
        // These names are the contract with Document(): its "type" and field keys must be spelled
        // the same, so a new setting needs an entry in both places.
        engine::RegisterComponentType<Updater>("Updater",
                                               {engine::Field<Updater>("baseURL", &Updater::baseURL),
                                                engine::Field<Updater>("gameScene", &Updater::gameScene),
                                                engine::Field<Updater>("enableVFS", &Updater::enableVFS),
                                                engine::Field<Updater>("development", &Updater::development),
                                                engine::Field<Updater>("trustedKey", &Updater::trustedKey),
                                                engine::Field<Updater>("recovery", &Updater::recovery)});
        Downloader::RegisterType();
        NetworkMonitor::RegisterType();
        UpdateScreen::RegisterType();
        engine::RegisterComponentType<BuildinSceneLoader>("BuildinSceneLoader");
    });
}

json LauncherScene::Document(const LauncherSettings& settings) {
    json objects = json::array();
    // The three behaviours share one object and so come and go together. Both the downloader and
    // the monitor have a field `sampleTime`, filled from two different settings. The downloader's
    // retryDelay, maxRetryDelay and troubleAfter are not written here and keep their initial
    // values.
    objects.push_back(
        Object(UPDATER, "Updater", 0,
               {{{"type", "Updater"},
                 {"fields",
                  {{"baseURL", settings.baseURL},
                   {"gameScene", settings.gameScene},
                   {"enableVFS", settings.enableVFS},
                   {"development", settings.development},
                   {"trustedKey", settings.trustedKey},
                   {"recovery", settings.recovery}}}},
                {{"type", "Downloader"},
                 {"fields",
                  {{"maxDownloads", settings.maxDownloads},
                   {"sampleTime", settings.sampleTime},
                   {"stallTime", settings.stallTime},
                   {"minBytesPerSecond", settings.minBytesPerSecond},
                   {"slowTime", settings.slowTime},
                   {"maxBytesPerSecond", settings.maxBytesPerSecond}}}},
                {{"type", "NetworkMonitor"}, {"fields", {{"sampleTime", settings.monitorSampleTime}}}}}));
    // The update screen: the screen behaviour refers to its labels, bar and button.
    objects.push_back(
        Object(SCREEN, "UpdateScreen", 0,
               {{{"type", "Canvas"}},
                {{"type", "CanvasScaler"}, {"fields", {{"referenceResolution", {{"x", 1920}, {"y", 1080}}}}}},
                {{"type", "UpdateScreen"},
                 {"fields",
                  {{"buttonStart", ComponentRef(START_BUTTON, "Button")},
                   {"progressBar", ComponentRef(PROGRESS_BAR, "Slider")},
                   {"progressText", ComponentRef(PROGRESS_TEXT, "Text")},
                   {"version", ComponentRef(VERSION, "Text")}}}}}));
    objects.push_back(Object(BACKGROUND, "Background", SCREEN, {Stretched(), Image(BACKGROUND_COLOR)}));
    objects.push_back(
        Object(PROGRESS_TEXT, "ProgressText", SCREEN, {Rect(0, -380, 1600, 60), Label("", 28)}));
    // The range 0 to 1 is that of IUpdater::OnProgress, so progress needs no scaling.
    objects.push_back(Object(
        PROGRESS_BAR, "ProgressBar", SCREEN,
        {Rect(0, -440, 1600, 24), {{"type", "Slider"}, {"fields", {{"minValue", 0}, {"maxValue", 1}}}}}));
    objects.push_back(Object(VERSION, "Version", SCREEN,
                             {Rect(-740, 500, 400, 40), Label("", 22, engine::TextAnchor::MiddleLeft)}));
    objects.push_back(
        Object(START_BUTTON, "ButtonStart", SCREEN, {Rect(0, 0, 320, 96), {{"type", "Button"}}}));
    // A child of the button with the same size, so the centred text sits in the middle of it.
    objects.push_back(Object(START_LABEL, "Text", START_BUTTON, {Rect(0, 0, 320, 96), Label("Start", 36)}));
    // The extra braces make the component list an array of one; without them it would be the
    // component object itself.
    objects.push_back(
        Object(INIT, "Init", 0,
               {{{"type", "Init"}, {"fields", {{"Key", settings.key}, {"UsePdb", settings.usePdb}}}}}));
    return {{"objects", std::move(objects)}};
}

void LauncherScene::Register(engine::Engine& engine, const LauncherSettings& settings) {
    // Comes first so that the types are known before any scene load reads the document.
    RegisterTypes();
    // The settings are copied into the document now; changing them afterwards does not alter the
    // scene.
    engine::BuiltInResources::Register(NAME, Document(settings));
    // The callback captures nothing and finds the document by NAME, so it does not depend on
    // `settings` outliving this call.
    engine.sceneManager().RegisterBuiltInScene(NAME, BUILD_INDEX, [](engine::Scene&) {
        auto document = engine::BuiltInResources::Load(NAME);
        if (!document) throw std::runtime_error("the launcher scene is not among the built-in resources");
        engine::SceneFormat::Read(*document);
    });
}

}  // namespace rovane::launcher
