// The JSON mapper and the protocol-buffers serialiser on the same game-like
// records (1,000 items with nested positions, lists and texts), both ways, and
// AES decryption of a 1 MiB assembly image as the hot-fix start-up does it.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <string>
#include <vector>

#include "base/log.h"
#include "script/hotfix/crypto_helper.h"
#include "script/json/json_mapper.h"
#include "script/json/json_record.h"
#include "script/serialization/proto_record.h"
#include "script/serialization/proto_serializer.h"

namespace rovane::bench {

namespace {

// One Bag of generated items goes through two serialisers, each a function-local static whose
// record types are registered on first use. The reading benchmarks produce their input with the
// matching writer before the loop, so each case times one direction. The AES case shares none of
// this and works on its own byte buffer. All cases report bytes processed, counted on the encoded
// or encrypted side.
struct Position {
    float x = 0, y = 0, z = 0;
};

struct Item {
    int32_t id = 0;
    std::string name;
    Position at;
    std::vector<int32_t> stats;
    bool equipped = false;
};

// In protocol buffers a repeated field has to belong to a message, so the list needs this root
// record; JSON uses the same root to keep the work alike.
struct Bag {
    std::vector<Item> items;
};

Bag MakeBag() {
    Bag bag;
    for (int i = 0; i < 1000; ++i) {
        // Item 3, for example, is "item-3" at (1.5, -1.25, 3) with stats 3, 6, 9, 7 and not
        // equipped, since only even ids are.
        bag.items.push_back(
            Item{i, "item-" + std::to_string(i), {i * 0.5f, -1.25f, 3.0f}, {i, i * 2, i * 3, 7}, i % 2 == 0});
    }
    return bag;
}

script::JsonMapper& Mapper() {
    static script::JsonMapper mapper;
    // Registration runs once, on the first call, and each record follows the types it nests:
    // Position, then Item, then Bag.
    static bool ready = [] {
        script::JsonRecord<Position>("Position")
            .Field("x", &Position::x)
            .Field("y", &Position::y)
            .Field("z", &Position::z)
            .Register(mapper);
        script::JsonRecord<Item>("Item")
            .Field("id", &Item::id)
            .Field("name", &Item::name)
            .Field("at", &Item::at)
            .Field("stats", &Item::stats)
            .Field("equipped", &Item::equipped)
            .Register(mapper);
        script::JsonRecord<Bag>("Bag").Field("items", &Bag::items).Register(mapper);
        return true;
    }();
    (void)ready;
    return mapper;
}

script::ProtoSerializer& Serializer() {
    static script::ProtoSerializer serializer;
    static bool ready = [] {
        // The numbers identify fields in the encoded bytes, so they must be unique within a
        // record; they start again at 1 for the next one.
        script::ProtoRecord<Position>("Position")
            .Field(1, "x", &Position::x)
            .Field(2, "y", &Position::y)
            .Field(3, "z", &Position::z)
            .Register(serializer);
        script::ProtoRecord<Item>("Item")
            .Field(1, "id", &Item::id)
            .Field(2, "name", &Item::name)
            .Field(3, "at", &Item::at)
            .Field(4, "stats", &Item::stats)
            .Field(5, "equipped", &Item::equipped)
            .Register(serializer);
        script::ProtoRecord<Bag>("Bag").Field(1, "items", &Bag::items).Register(serializer);
        return true;
    }();
    (void)ready;
    return serializer;
}

void BM_JsonToJson(benchmark::State& state) {
    Bag bag = MakeBag();
    size_t bytes = 0;
    for (auto _ : state) {
        std::string json = Mapper().ToJson(bag);
        // The bag does not change, so the length from the last iteration holds for all of them and
        // can be multiplied by the iteration count below.
        bytes = json.size();
        benchmark::DoNotOptimize(json);
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * bytes));
}
BENCHMARK(BM_JsonToJson);

void BM_JsonToObject(benchmark::State& state) {
    std::string json = Mapper().ToJson(MakeBag());
    for (auto _ : state) benchmark::DoNotOptimize(Mapper().ToObject<Bag>(json));
    // Counts the text read. The two formats encode the same bag to different lengths, so compare
    // them by time rather than by bytes per second.
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * json.size()));
}
BENCHMARK(BM_JsonToObject);

void BM_ProtoSerialize(benchmark::State& state) {
    Bag bag = MakeBag();
    size_t bytes = 0;
    for (auto _ : state) {
        std::string out = Serializer().Serialize(bag);
        bytes = out.size();
        benchmark::DoNotOptimize(out);
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * bytes));
}
BENCHMARK(BM_ProtoSerialize);

void BM_ProtoDeserialize(benchmark::State& state) {
    // Serialised once outside the loop; the timed part only decodes these bytes into a new Bag.
    std::string bytes = Serializer().Serialize(MakeBag());
    for (auto _ : state) benchmark::DoNotOptimize(Serializer().Deserialize<Bag>(bytes));
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * bytes.size()));
}
BENCHMARK(BM_ProtoDeserialize);

void BM_AesDecryptAssembly(benchmark::State& state) {
    std::vector<uint8_t> image(1 << 20);
    // The cast keeps the low eight bits, so the pattern repeats every 256 bytes: index 9 gives
    // 279, stored as 23.
    for (size_t i = 0; i < image.size(); ++i) image[i] = static_cast<uint8_t>(i * 31);
    const std::string key = "bench-key-16-byt";
    // Encryption happens once, untimed, and its result must hold a value because the loop
    // dereferences it. Decryption needs the same key.
    auto cipher = script::CryptoHelper::AesEncrypt(image, key);
    for (auto _ : state) benchmark::DoNotOptimize(script::CryptoHelper::AesDecrypt(*cipher, key));
    // Uses the encrypted size, which is what each timed call takes in, rather than the size of the
    // plain image.
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * cipher->size()));
}
BENCHMARK(BM_AesDecryptAssembly);

}  // namespace

}  // namespace rovane::bench

// Nothing here starts the script runtime, so the library's own main is enough and no process per
// execution mode is needed.
BENCHMARK_MAIN();
