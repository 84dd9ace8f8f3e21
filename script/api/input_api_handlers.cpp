// Default handlers of the script API's Input: the current engine's input
// state as of this frame. Main thread, like the frame loop that updates it.
#include <mono/metadata/object.h>

#include <cstdint>

#include "engine/input/input.h"
#include "script/api/call_binding_table.h"
#include "script/runtime/detail/mono_support.h"

namespace rovane::script::api {

namespace {

// Which state a call asks for: 0 held, 1 went down this frame, 2 went up.
constexpr int32_t HELD = 0;
constexpr int32_t WENT_DOWN = 1;

MonoBoolean Flag(bool value) {
    return value ? 1 : 0;
}

}  // namespace

MonoBoolean Rovane_Engine_Input_KeyState(int32_t key, int32_t which) {
    const engine::Input& input = engine::Input::Current();
    const auto code = static_cast<engine::KeyCode>(key);
    if (which == HELD) return Flag(input.GetKey(code));
    return Flag(which == WENT_DOWN ? input.GetKeyDown(code) : input.GetKeyUp(code));
}

MonoBoolean Rovane_Engine_Input_ButtonState(int32_t button, int32_t which) {
    const engine::Input& input = engine::Input::Current();
    if (which == HELD) return Flag(input.GetMouseButton(button));
    return Flag(which == WENT_DOWN ? input.GetMouseButtonDown(button) : input.GetMouseButtonUp(button));
}

MonoBoolean Rovane_Engine_Input_AnyKeyDown() {
    return Flag(engine::Input::Current().anyKeyDown());
}

MonoBoolean Rovane_Engine_Input_AnyKey() {
    return Flag(engine::Input::Current().anyKey());
}

void Rovane_Engine_Input_GetMousePosition(engine::Vector3* position) {
    const engine::Vector3 value = engine::Input::Current().mousePosition();
    *position = {value.x, value.y, value.z};
}

int32_t Rovane_Engine_Input_TouchCount() {
    return engine::Input::Current().touchCount();
}

MonoBoolean Rovane_Engine_Input_TouchAt(int32_t index, int32_t* fingerId, engine::Vector2* position,
                                        engine::Vector2* deltaPosition, int32_t* phase) {
    const engine::Input& input = engine::Input::Current();
    if (index < 0 || index >= input.touchCount()) return 0;
    const engine::Touch touch = input.GetTouch(index);
    *fingerId = touch.fingerId;
    *position = {touch.position.x, touch.position.y};
    *deltaPosition = {touch.deltaPosition.x, touch.deltaPosition.y};
    *phase = static_cast<int32_t>(touch.phase);
    return 1;
}

float Rovane_Engine_Input_AxisRaw(MonoString* axisName) {
    return engine::Input::Current().GetAxisRaw(detail::ToUtf8(axisName));
}

}  // namespace rovane::script::api
