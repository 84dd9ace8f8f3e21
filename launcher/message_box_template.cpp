// The look of the default dialog: a centred panel with a title bar, a
// content label and two buttons side by side (Ok left, No right).
#include "launcher/message_box.h"

namespace rovane::launcher {

namespace {

nlohmann::json Rect(float x, float y, float width, float height) {
    return {{"type", "RectTransform"},
            {"fields",
             {{"anchoredPosition", {{"x", x}, {"y", y}}}, {"sizeDelta", {{"x", width}, {"y", height}}}}}};
}

nlohmann::json Label(int fontSize) {
    // The text starts empty because Init fills in the four labels whenever a box is shown.
    return {{"type", "Text"}, {"fields", {{"text", ""}, {"fontSize", fontSize}}}};
}

nlohmann::json Image(float r, float g, float b) {
    return {{"type", "Image"}, {"fields", {{"color", {{"r", r}, {"g", g}, {"b", b}, {"a", 1}}}}}};
}

// The flat list becomes a tree by number: parent is another node's id, and 0 marks the root.
nlohmann::json Node(int id, int parent, const char* name, nlohmann::json components) {
    return {{"id", id}, {"name", name}, {"parent", parent}, {"components", std::move(components)}};
}

}  // namespace

// Build finds the parts by path, so these names and parents must stay in step with the paths it
// requires.
nlohmann::json MessageBox::DefaultTemplate() {
    nlohmann::json objects = nlohmann::json::array();
    objects.push_back(Node(1, 0, "MessageBox",
                           {Rect(0, 0, 640, 360),
                            {{"type", "Canvas"}, {"fields", {{"sortingOrder", 100}}}},
                            {{"type", "Dialog"}},
                            Image(0.16f, 0.19f, 0.26f)}));
    // Measured from centre to centre, the title spans 100 to 180 and ends at the top edge of the
    // 360 high panel; the content spans -75 to 95 and the button row -165 to -95.
    objects.push_back(Node(2, 1, "Title", {Rect(0, 140, 640, 80), Image(0.22f, 0.27f, 0.37f), Label(30)}));
    objects.push_back(Node(3, 1, "Content", {Rect(0, 10, 600, 170)}));
    objects.push_back(Node(4, 3, "Text", {Rect(0, 0, 580, 160), Label(24)}));
    objects.push_back(Node(5, 1, "Buttons", {Rect(0, -130, 600, 70)}));
    // With 220 wide buttons at -140 and 140, Ok covers -250 to -30 and No 30 to 250, which leaves
    // 60 between them.
    objects.push_back(Node(6, 5, "Ok", {Rect(-140, 0, 220, 64), {{"type", "Button"}}}));
    objects.push_back(Node(7, 6, "Text", {Rect(0, 0, 220, 64), Label(26)}));
    objects.push_back(Node(8, 5, "No", {Rect(140, 0, 220, 64), {{"type", "Button"}}}));
    objects.push_back(Node(9, 8, "Text", {Rect(0, 0, 220, 64), Label(26)}));
    return {{"objects", std::move(objects)}};
}

}  // namespace rovane::launcher
