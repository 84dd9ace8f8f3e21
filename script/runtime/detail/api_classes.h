// The script API's classes as native code needs them: the wrapper classes of
// engine objects, WaitForSeconds, the asset classes, ... Mono shares the API's
// image, and with it its classes, between domains, so each class is looked up
// once per process (Domain::Create hands the image over). Also the handle
// field of the API's Rovane.Engine.Object, through which wrappers name their
// native object. Any attached thread.
#pragma once

#include <mono/metadata/image.h>
#include <mono/metadata/object.h>

#include <cstdint>
#include <string_view>

namespace rovane::script::detail {

void SetApiImage(MonoImage* image);
// Null before the first domain was created.
MonoImage* ApiImage();
// The API class `fullName` ("Rovane.Engine.Transform", nested "Outer/Inner"
// not supported); null when the API has none.
MonoClass* ApiClass(std::string_view fullName);
// True when `object` is an instance of the API class `fullName` (or derives from it).
bool IsApiInstance(MonoObject* object, std::string_view fullName);

// The native object handle a Rovane.Engine.Object wrapper holds; 0 for null
// and for objects of other classes.
int64_t WrapperHandle(MonoObject* wrapper);
void SetWrapperHandle(MonoObject* wrapper, int64_t handle);

}  // namespace rovane::script::detail
