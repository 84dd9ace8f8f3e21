/*
 * Finds classes of one Mono image by full name and reads or writes the 64-bit handle kept inside
 * managed wrapper objects. SetApiImage has to come first: before it ApiClass returns null, so type
 * checks answer false and WrapperHandle gives 0. Named lookups share one map under a mutex; the
 * class and the field offset behind handle access also sit in atomics, so repeated access takes no
 * lock.
 */
#include "script/runtime/detail/api_classes.h"

#include <mono/metadata/class.h>

#include <atomic>
#include <mutex>
#include <stdexcept>
#include <string>
#include <unordered_map>

namespace rovane::script::detail {
namespace {

std::atomic<MonoImage*> apiImage{nullptr};
std::mutex classesMutex;
std::unordered_map<std::string, MonoClass*> classes;

constexpr std::string_view OBJECT_CLASS = "Rovane.Engine.Object";

// Offset of Rovane.Engine.Object._handle inside an instance, -1 until known.
std::atomic<int32_t> handleOffset{-1};

// Rovane.Engine.Object's class, asked for every wrapper: kept once found
// (the API's classes do not change).
std::atomic<MonoClass*> objectClass{nullptr};

MonoClass* ObjectClass() {
    MonoClass* klass = objectClass.load(std::memory_order_acquire);
    if (klass != nullptr) return klass;
    klass = ApiClass(OBJECT_CLASS);
    // Null is not kept, so a call made before SetApiImage is tried again later. Two threads that
    // miss together store the same pointer.
    if (klass != nullptr) objectClass.store(klass, std::memory_order_release);
    return klass;
}

bool IsObjectInstance(MonoObject* object) {
    if (object == nullptr) return false;
    MonoClass* klass = ObjectClass();
    return klass != nullptr && mono_object_isinst(object, klass) != nullptr;
}

int32_t HandleOffset() {
    int32_t offset = handleOffset.load(std::memory_order_acquire);
    if (offset >= 0) return offset;
    MonoClass* klass = ApiClass(OBJECT_CLASS);
    MonoClassField* field = klass ? mono_class_get_field_from_name(klass, "_handle") : nullptr;
    if (field == nullptr) throw std::logic_error("the script API has no Rovane.Engine.Object._handle");
    // The offset counts from the start of the object, header included, so callers add it straight
    // to the MonoObject pointer.
    offset = static_cast<int32_t>(mono_field_get_offset(field));
    handleOffset.store(offset, std::memory_order_release);
    return offset;
}

}  // namespace

void SetApiImage(MonoImage* image) {
    apiImage.store(image);
}

MonoImage* ApiImage() {
    return apiImage.load();
}

MonoClass* ApiClass(std::string_view fullName) {
    MonoImage* image = ApiImage();
    if (image == nullptr) return nullptr;
    std::lock_guard lock(classesMutex);
    std::string key(fullName);
    auto found = classes.find(key);
    // A null entry counts as found: a name the image lacks is searched only once.
    if (found != classes.end()) return found->second;
    std::string space;
    std::string name = key;
    // Splits at the last dot: "Rovane.Engine.Object" gives "Rovane.Engine" and "Object". Without a
    // dot the namespace stays empty.
    if (auto dot = key.rfind('.'); dot != std::string::npos) {
        space = key.substr(0, dot);
        name = key.substr(dot + 1);
    }
    MonoClass* klass = mono_class_from_name(image, space.c_str(), name.c_str());
    classes.emplace(std::move(key), klass);
    return klass;
}

bool IsApiInstance(MonoObject* object, std::string_view fullName) {
    if (object == nullptr) return false;
    MonoClass* klass = ApiClass(fullName);
    return klass != nullptr && mono_object_isinst(object, klass) != nullptr;
}

int64_t WrapperHandle(MonoObject* wrapper) {
    // The offset fits only this class's layout, so the type is checked before memory is touched.
    if (!IsObjectInstance(wrapper)) return 0;
    return *reinterpret_cast<int64_t*>(reinterpret_cast<char*>(wrapper) + HandleOffset());
}

void SetWrapperHandle(MonoObject* wrapper, int64_t handle) {
    if (!IsObjectInstance(wrapper)) return;
    *reinterpret_cast<int64_t*>(reinterpret_cast<char*>(wrapper) + HandleOffset()) = handle;
}

}  // namespace rovane::script::detail
