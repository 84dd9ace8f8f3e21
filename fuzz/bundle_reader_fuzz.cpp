// Feeds arbitrary bytes to the bundle reader, both from memory and from a
// file at a small offset, and loads every asset an accepted index lists: no
// input may crash, read outside the file or allocate beyond its size.
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>

#include "base/log.h"
#include "engine/assets/asset_bundle.h"

namespace {

class DiscardSink : public rovane::base::LogSink {
  public:
    void Write(const rovane::base::LogEntry&) override {}
};

const std::string& ScratchPath() {
    static const std::string path = "/tmp/rovane_bundle_fuzz_" + std::to_string(::getpid());
    return path;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static bool quiet = [] {
        rovane::base::Debug::AddSink(std::make_shared<DiscardSink>());
        return true;
    }();
    (void)quiet;
    std::string_view bytes(reinterpret_cast<const char*>(data), size);
    auto parsed = rovane::engine::AssetBundle::ParseIndex(bytes);
    if (parsed) {
        for (const auto& entry : *parsed)
            if (entry.offset + entry.length > size) __builtin_trap();
    }

    // The same bytes behind a few bytes of padding, opened at that offset as
    // inside a data file.
    const uint64_t offset = size % 5;
    if (FILE* file = std::fopen(ScratchPath().c_str(), "wb")) {
        std::fwrite("PPPP", 1, offset, file);
        std::fwrite(data, 1, size, file);
        std::fclose(file);
    }
    auto bundle = rovane::engine::AssetBundle::LoadFromFile(ScratchPath(), offset);
    if (bundle) {
        for (const auto& name : bundle->AllAssetNames()) bundle->LoadAsset(name);
        bundle->Unload(true);
    }
    return 0;
}
