// Delta patches on a fixed content change set that this benchmark builds:
// a 4 MiB bundle of 256 assets with 5 % of them changed, a scene edited in a
// few places, an image replaced by new noise, and the game assembly rebuilt
// after a one-method change (its bundle holds it AES encrypted). At start it
// prints, per pair, the patch sizes beside `xdelta3 -9 -e -s OLD NEW` and
// `bsdiff OLD NEW` (the assembly also on its decrypted form, what our patch
// is made from), and the whole set's download with patches as a share of
// the full files. The timed cases compare applying each patch with
// `zstd -d --patch-from=OLD` (process start included, as for every baseline
// run here) and making the set's patches with xdelta3's.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "base/files.h"
#include "base/format.h"
#include "bench/bench_support.h"
#include "bench/child_process.h"
#include "engine/assets/asset_bundle.h"
#include "formats/delta_index.h"
#include "formats/utility.h"
#include "launcher/decrypted_bundle.h"
#include "launcher/patch_applier.h"
#include "script/hotfix/crypto_helper.h"
#include "script/hotfix/dll_mgr.h"
#include "tools/publish/patch_maker.h"

namespace rovane::bench {

#ifndef ROVANE_MCS_PATH
#define ROVANE_MCS_PATH "mcs"
#endif

namespace {

using formats::DeltaIndex;
using launcher::DecryptedBundle;
using launcher::PatchApplier;
using tools::PatchMaker;

// AssemblyBundle encrypts with this key; Add, MakeRovane and ApplyRovane decrypt with it, so all
// of them must use the same one.
constexpr const char* KEY = "rovane-bench-key-0123456789abcde";

// A linear congruential generator whose whole state is the seed given in braces. Equal seeds give
// equal content, which is how the old and new versions below share their unchanged parts.
struct Random {
    uint64_t state;
    uint32_t Next() {
        state = state * 6364136223846793005ull + 1442695040888963407ull;
        // The low bits of such a generator repeat after short periods, so only the upper 31 bits
        // are returned.
        return static_cast<uint32_t>(state >> 33);
    }
    std::string Noise(size_t size) {
        std::string bytes(size, '\0');
        for (auto& byte : bytes) byte = static_cast<char>(Next());
        return bytes;
    }
    // Text-like content (scene and table assets): words and numbers.
    std::string Words(size_t size) {
        static const char* words[] = {"position", "rotation", "scale",    "sprite", "collider",
                                      "enabled",  "layer",    "material", "shader", "clip",
                                      "frame",    "anchor",   "pivot",    "color"};
        std::string text;
        // Whole entries are appended until the size is reached or passed, then the text is cut to
        // exactly `size`, possibly in the middle of a word.
        while (text.size() < size) {
            text += words[Next() % 14];
            text += ": " + std::to_string(Next() % 10000) + ", ";
        }
        text.resize(size);
        return text;
    }
};

// The 4 MiB bundle: 256 assets of 16 KiB, one in four noise (compressed
// textures), the rest text; `changed` of them get new content.
std::string AssetsBundle(const std::vector<int>& changed) {
    engine::BundleWriter writer;
    for (int i = 0; i < 256; ++i) {
        bool isChanged = std::find(changed.begin(), changed.end(), i) != changed.end();
        // The seed depends only on the index and the changed flag, so an unchanged asset is byte
        // for byte the same in both bundles. Asset 3, for example, has seed 23757 in the old
        // bundle and 1023760 in the new one.
        Random random{uint64_t(i) * 7919 + (isChanged ? 1000003 : 0)};
        std::string bytes = i % 4 == 0 ? random.Noise(16384) : random.Words(16384);
        writer.Add(base::Format("Assets/HotUpdateResources/Prefab/Item{0}.prefab", i), "TextAsset",
                   std::move(bytes));
    }
    return writer.ToBytes();
}

// A scene of 1500 objects as JSON; `edited` changes three values, renames an
// object and inserts one.
std::string Scene(bool edited) {
    using std::to_string;
    std::string text = "{\"objects\":[\n";
    // Both versions start from the same seed and must make the same draws per object. The inserted
    // object uses fixed text and draws nothing, so every object after it keeps its values and the
    // versions differ only in the edits.
    Random random{42};
    for (int i = 0; i < 1500; ++i) {
        if (edited && i == 700)
            text +=
                "{\"id\":99999,\"name\":\"NewCoin\",\"position\":[1.5,2.5,0],\"components\":[\"Sprite\"]},\n";
        const uint32_t x = random.Next() % 1000, y = random.Next() % 1000;
        const std::string name = edited && i == 1200 ? "RenamedObject" : "Object" + to_string(i);
        // The edit is applied to the drawn value rather than by drawing again, which would shift
        // all later values. An x of 417 is written as 418.
        const uint32_t shownX = edited && (i == 10 || i == 500 || i == 1400) ? x + 1 : x;
        text += "{\"id\":" + to_string(i) + ",\"name\":\"" + name + "\",\"position\":[" + to_string(shownX) +
                "," + to_string(y) +
                ",0],\"components\":[\"Transform\",\"Sprite\",\"BoxCollider\"],\"fields\":{\"speed\":" +
                to_string(random.Next() % 50) + ",\"label\":\"" + random.Words(40) + "\"}},\n";
    }
    // Each object above ends with a comma, so an empty object closes the list and keeps the JSON
    // valid.
    text += "{}]}\n";
    engine::BundleWriter writer;
    writer.Add("Assets/HotUpdateResources/Scene/Game.scene", "Scene", std::move(text));
    return writer.ToBytes();
}

// Different seeds give unrelated noise, so the old image offers a patch next to nothing to copy.
// This is the pair where a patch should gain least.
std::string ImageBundle(uint64_t seed) {
    engine::BundleWriter writer;
    writer.Add("Assets/HotUpdateResources/Texture/Background.png", "Texture", Random{seed}.Noise(512 << 10));
    return writer.ToBytes();
}

// The game assembly compiled from 40 classes of 12 methods; `changed` adds a
// statement to one method. Returned as its bundle, encrypted.
std::string AssemblyBundle(const std::string& folder, bool changed) {
    using std::to_string;
    std::string source = "using System;\nnamespace HotUpdateScripts {\n";
    for (int c = 0; c < 40; ++c) {
        source += "public class Feature" + to_string(c) + " {\n  public int total;\n";
        for (int m = 0; m < 12; ++m) {
            // The factor is different for every method, so no two bodies are alike: class 17,
            // method 5 multiplies by 17 * 12 + 5 = 209.
            source += "  public int Step" + to_string(m) + "(int value) {\n    total += value * " +
                      to_string(c * 12 + m) + ";\n";
            source += "    if (total > " + to_string(1000 + m) + ") total -= " + to_string(7 + c) + ";\n";
            // Only Feature17.Step5 differs in the source. The compiled assembly can still differ
            // in more places, because code added in the middle moves what follows it.
            if (changed && c == 17 && m == 5)
                source += "    total ^= 0x5a5a;\n    Console.WriteLine(total);\n";
            source +=
                "    return total + \"Feature" + to_string(c) + ".Step" + to_string(m) + "\".Length;\n  }\n";
        }
        source += "}\n";
    }
    source += "public static class Program { public static void RunGame() {} }\n}\n";
    // Separate names keep both versions' source and output apart in the one folder, so the two
    // calls may run in either order.
    const std::string name = changed ? "v2" : "v1";
    base::WriteFileAtomic(folder + "/" + name + ".cs", source);
    const std::string dll = folder + "/" + name + ".dll";
    auto result = bench::RunChild(
        {ROVANE_MCS_PATH, "-target:library", "-optimize+", "-out:" + dll, folder + "/" + name + ".cs"});
    // The set cannot be built without the compiler. The exception leaves ChangeSet's constructor,
    // which main runs first, so no benchmark starts.
    if (result.exitCode != 0) throw std::runtime_error("mcs failed");
    auto cipher = script::CryptoHelper::AesEncrypt(*base::ReadFile(dll), KEY);
    engine::BundleWriter writer;
    writer.Add(std::string(script::DLLMgr::ENCRYPTED_PATH), "TextAsset",
               std::string(cipher->begin(), cipher->end()));
    return writer.ToBytes();
}

// One old and new version with the patch between them. newLen and newCrc describe the new file as
// stored, also when the patch was made from the decrypted forms, because ApplyRovane gives them as
// the expected result.
struct Pair {
    std::string name;
    std::string oldPath;
    std::string newPath;
    int64_t newLen = 0;
    std::string newCrc;
    std::string patchPath;
    int64_t patchLen = 0;
    bool decrypted = false;
    // The files the zstd command applies the same patch to (the decrypted
    // forms for the assembly).
    std::string cliOld;
    bool kept = false;
};

std::string Crc(const std::string& bytes) {
    return formats::Utility::GetCRC32Hash(
        std::span<const uint8_t>(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size()));
}

// Returns the size of the file that the command wrote, or -1 when the command fails or leaves no
// file. The old output is removed first, so that a failed run cannot report the size of an earlier
// one. A missing tool thus shows as -1 in the table and does not stop the benchmark.
int64_t ToolPatch(const std::vector<std::string>& command, const std::string& out) {
    base::RemoveAll(out);
    if (bench::RunChild(command).exitCode != 0) return -1;
    return base::FileLength(out).value_or(-1);
}

// The files, patches and printed table are all made once, in the constructor. The timed cases then
// only read the pairs, picking them by position, so the order of the Add calls decides which
// number stands for which pair.
class ChangeSet {
  public:
    static ChangeSet& Get() {
        static ChangeSet set;
        return set;
    }
    std::vector<Pair> pairs;
    std::string Folder() const { return _folder.Path(); }

  private:
    ChangeSet() {
        std::vector<int> changed;
        // Spreads the changes over the bundle: indexes 3, 22, 41 and so on up to 231. Three of
        // them (60, 136 and 212) are multiples of 4 and so are noise assets; the other ten are
        // text.
        for (int i = 0; i < 13; ++i) changed.push_back(i * 19 + 3);  // 13 of 256: 5 %
        Add("bundle", AssetsBundle({}), AssetsBundle(changed));
        Add("scene", Scene(false), Scene(true));
        Add("image", ImageBundle(1), ImageBundle(2));
        Add("assembly", AssemblyBundle(Folder(), false), AssemblyBundle(Folder(), true));
        Report();
    }
    // Writes both versions to disk, makes the patch and records what the timed cases need. For a
    // bundle with encrypted assets, the patch between the stored bytes is replaced by one between
    // the decrypted forms, which are also written out for the command line tools.
    void Add(const std::string& name, const std::string& oldBytes, const std::string& newBytes) {
        Pair pair;
        pair.name = name;
        pair.oldPath = _folder / (name + ".old");
        pair.newPath = _folder / (name + ".new");
        base::WriteFileAtomic(pair.oldPath, oldBytes);
        base::WriteFileAtomic(pair.newPath, newBytes);
        pair.newLen = int64_t(newBytes.size());
        pair.newCrc = Crc(newBytes);
        // The stored file serves as the old side for zstd unless the branch below replaces it. It
        // must be the form the patch was made from, since zstd needs the same reference bytes to
        // decode.
        pair.cliOld = pair.oldPath;
        std::string patch = PatchMaker::Make(oldBytes, newBytes);
        if (DecryptedBundle::HasEncryptedAssets(newBytes)) {
            auto oldPlain = DecryptedBundle::Decrypt(oldBytes, KEY);
            auto newPlain = DecryptedBundle::Decrypt(newBytes, KEY);
            pair.cliOld = _folder / (name + ".old.decrypted");
            base::WriteFileAtomic(pair.cliOld, *oldPlain);
            base::WriteFileAtomic(_folder / (name + ".new.decrypted"), *newPlain);
            patch = PatchMaker::Make(*oldPlain, *newPlain);
            pair.decrypted = true;
        }
        pair.patchPath = _folder / (name + ".patch");
        pair.patchLen = int64_t(patch.size());
        // A patch counts only when it is smaller than half of the new file: for 1000 bytes, 499 is
        // kept, while at 500 the whole file is downloaded.
        pair.kept = pair.patchLen * 2 < pair.newLen;
        base::WriteFileAtomic(pair.patchPath, patch);
        pairs.push_back(std::move(pair));
    }
    void Report() {
        std::printf("%-22s %10s %10s %10s %10s  %s\n", "pair", "full", "zstd", "xdelta3", "bsdiff", "kept");
        int64_t full = 0, download = 0;
        for (const Pair& pair : pairs) {
            // Runs both other tools on the given files and prints one line. The full size and the
            // last column come from the pair, not from the files passed in, so both assembly rows
            // show the same values there; its decision rests on the decrypted patch.
            auto row = [&](const std::string& label, const std::string& oldPath, const std::string& newPath,
                           int64_t ours) {
                const std::string x = _folder / "x.vcdiff", b = _folder / "b.bsdiff";
                int64_t xdelta = ToolPatch({"xdelta3", "-9", "-e", "-f", "-s", oldPath, newPath, x}, x);
                int64_t bsdiff = ToolPatch({"bsdiff", oldPath, newPath, b}, b);
                std::printf("%-22s %10lld %10lld %10lld %10lld  %s\n", label.c_str(), (long long)pair.newLen,
                            (long long)ours, (long long)xdelta, (long long)bsdiff,
                            pair.kept ? "patch" : "whole");
            };
            if (pair.decrypted) {
                // Add kept only the patch between the decrypted forms, so the one between the
                // stored files is made again here, just for its size.
                row(pair.name + " (stored)", pair.oldPath, pair.newPath,
                    int64_t(PatchMaker::Make(*base::ReadFile(pair.oldPath), *base::ReadFile(pair.newPath))
                                .size()));
                row(pair.name + " (decrypted)", pair.cliOld, _folder / (pair.name + ".new.decrypted"),
                    pair.patchLen);
            } else {
                row(pair.name, pair.oldPath, pair.newPath, pair.patchLen);
            }
            full += pair.newLen;
            // A pair whose patch was not kept counts with its full size, as the client would fetch
            // the whole file. With files of 1000 and 1000 bytes and patches of 100 and 900, the
            // download is 100 + 1000 = 1100 of 2000, or 55 %.
            download += pair.kept ? pair.patchLen : pair.newLen;
        }
        std::printf("whole set: %lld of %lld bytes with patches (%.1f %%)\n", (long long)download,
                    (long long)full, 100.0 * double(download) / double(full));
        std::fflush(stdout);
    }
    base::TemporaryFolder _folder{"delta-bench"};
};

void ApplyRovane(benchmark::State& state) {
    const Pair& pair = ChangeSet::Get().pairs[size_t(state.range(0))];
    state.SetLabel(pair.name);
    const std::string out = ChangeSet::Get().Folder() + "/applied";
    PatchApplier::Options options;
    // This patch refers to decrypted bytes while the old file passed below is the stored,
    // encrypted one, so the applier must be told the form and given the key.
    if (pair.decrypted) {
        options.form = DeltaIndex::FORM_DECRYPTED;
        options.key = KEY;
    }
    for (auto _ : state) {
        auto error = PatchApplier::Apply({pair.oldPath, 0, *base::FileLength(pair.oldPath)}, pair.patchPath,
                                         out, {pair.newLen, pair.newCrc, {}}, options);
        if (error) state.SkipWithError(error->c_str());
    }
}

void ApplyZstdCommand(benchmark::State& state) {
    const Pair& pair = ChangeSet::Get().pairs[size_t(state.range(0))];
    state.SetLabel(pair.name);
    const std::string out = ChangeSet::Get().Folder() + "/applied-zstd";
    for (auto _ : state) {
        // zstd knows nothing of the encryption, so for the assembly it starts from the decrypted
        // file and its output stays decrypted. Its time therefore contains no cipher work, unlike
        // ApplyRovane's for that pair.
        auto result = bench::RunChild(
            {"zstd", "-q", "-f", "-d", "--patch-from=" + pair.cliOld, pair.patchPath, "-o", out});
        if (result.exitCode != 0) state.SkipWithError("zstd -d failed");
    }
}

void MakeRovane(benchmark::State& state) {
    auto& set = bench::ChangeSet::Get();
    for (auto _ : state) {
        // One iteration covers the whole set, and reading the files is part of the time, as it is
        // for the xdelta3 process.
        for (const Pair& pair : set.pairs) {
            auto oldBytes = *base::ReadFile(pair.oldPath);
            auto newBytes = *base::ReadFile(pair.newPath);
            if (pair.decrypted) {
                // What the publisher does: both forms, the smaller kept.
                benchmark::DoNotOptimize(PatchMaker::Make(oldBytes, newBytes));
                auto oldPlain = DecryptedBundle::Decrypt(oldBytes, KEY);
                auto newPlain = DecryptedBundle::Decrypt(newBytes, KEY);
                benchmark::DoNotOptimize(PatchMaker::Make(*oldPlain, *newPlain));
            } else {
                benchmark::DoNotOptimize(PatchMaker::Make(oldBytes, newBytes));
            }
        }
    }
}

void MakeXdelta3(benchmark::State& state) {
    auto& set = bench::ChangeSet::Get();
    const std::string out = set.Folder() + "/made.vcdiff";
    for (auto _ : state) {
        for (const Pair& pair : set.pairs) {
            // Only the stored files are used here, so the assembly costs one patch per iteration,
            // against two in MakeRovane.
            if (bench::RunChild({"xdelta3", "-9", "-e", "-f", "-s", pair.oldPath, pair.newPath, out})
                    .exitCode != 0)
                state.SkipWithError("xdelta3 failed");
        }
    }
}

// The range includes both ends and indexes ChangeSet's pairs, so it has to match the four Add
// calls: 0 bundle, 1 scene, 2 image, 3 assembly. A fifth pair needs a higher end here and in the
// next registration.
BENCHMARK(ApplyRovane)
    ->DenseRange(0, 3)
    ->Unit(benchmark::kMillisecond)
    ->Repetitions(5)
    ->ReportAggregatesOnly();
BENCHMARK(ApplyZstdCommand)
    ->DenseRange(0, 3)
    ->Unit(benchmark::kMillisecond)
    ->Repetitions(5)
    ->ReportAggregatesOnly();
BENCHMARK(MakeRovane)->Unit(benchmark::kMillisecond)->Iterations(2)->Repetitions(3)->ReportAggregatesOnly();
BENCHMARK(MakeXdelta3)->Unit(benchmark::kMillisecond)->Iterations(2)->Repetitions(3)->ReportAggregatesOnly();

}  // namespace

}  // namespace rovane::bench

int main(int argc, char** argv) {
    // Builds the set and prints its table before any benchmark runs. Left to the first case that
    // calls Get, this work would come in the middle of the benchmark's own output.
    rovane::bench::ChangeSet::Get();
    return rovane::bench::InterleavedMain(argc, argv);
}
