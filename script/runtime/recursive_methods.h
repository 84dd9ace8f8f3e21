// Finds the methods of an assembly image that take part in a call cycle (a
// method that calls itself, or methods that call each other round) and marks
// them "no inlining" in the image's metadata, before the image is loaded.
//
// Mono's interpreter inlines small methods into their callers while it
// prepares a method for its first run, and it does not stop at a cycle: a
// small self-recursive method that a method merely refers to (a call on a path
// that never runs) makes the preparation inline it into itself until the
// native stack overflows, and the process dies while the game loads. With the
// flag set, the cycle is called instead of inlined; a recursion that really
// runs away then ends as the script's stack overflow it is. The JIT does not
// need this. Calls through generic instantiations (method specifications) and
// member references are not followed. Any thread; the image is changed in
// place.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace rovane::script {

class RecursiveMethods {
  public:
    // MethodImplAttributes.NoInlining.
    static constexpr uint16_t NO_INLINING = 0x0008;

    // Marks every method of `image` that can reach itself through direct
    // calls (call, callvirt, newobj, jmp on a method of the same image) and
    // returns their metadata tokens. An image it cannot read is left as it
    // is (none): the loader then says what is wrong with it.
    static std::vector<uint32_t> MarkNotInlined(std::string& image);
};

}  // namespace rovane::script
