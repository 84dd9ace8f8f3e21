// Arbitrary text through the JSON mapper into a record of every built-in shape:
// the only failure allowed is JsonException; a record that was read must write
// and read back to the same document.
#include <cstdint>
#include <cstdlib>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "script/json/json_mapper.h"
#include "script/json/json_record.h"

namespace {

struct Inner {
    double d = 0;
    std::optional<std::string> s;
};

// One text can reach narrow and unsigned 64-bit integers, a float, a char, nested records, a map
// with integer keys and a raw document.
struct Outer {
    int8_t small = 0;
    uint64_t big = 0;
    float f = 0;
    bool b = false;
    char c = 'x';
    std::vector<Inner> inners;
    std::map<int32_t, std::vector<std::string>> table;
    rovane::script::Json raw;
};

rovane::script::JsonMapper& Mapper() {
    static rovane::script::JsonMapper mapper;
    // The static initialiser registers both records once, on the first input; later inputs reuse
    // the same mapper.
    static bool described = [] {
        rovane::script::JsonRecord<Inner>("Inner")
            .Field("d", &Inner::d)
            .Field("s", &Inner::s)
            .Register(mapper);
        rovane::script::JsonRecord<Outer>("Outer")
            .Field("small", &Outer::small)
            .Field("big", &Outer::big)
            .Field("f", &Outer::f)
            .Field("b", &Outer::b)
            .Field("c", &Outer::c)
            .Field("inners", &Outer::inners)
            .Field("table", &Outer::table)
            .Field("raw", &Outer::raw)
            .Register(mapper);
        return true;
    }();
    (void)described;
    return mapper;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::string_view text(reinterpret_cast<const char*>(data), size);
    auto& mapper = Mapper();
    Outer outer;
    try {
        outer = mapper.ToObject<Outer>(text);
    } catch (const rovane::script::JsonException&) {
        // Rejected text is a normal outcome. An exception of another type is not caught here and
        // ends the run.
        return 0;
    }
    std::string written = mapper.ToJson(outer);
    // The first output is the reference, not the input, which may differ in spacing or number
    // form. This second read stands outside the try, so a mapper that rejects its own output also
    // fails the run.
    std::string again = mapper.ToJson(mapper.ToObject<Outer>(written));
    if (written != again) std::abort();
    return 0;
}
