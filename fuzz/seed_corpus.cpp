// Writes the seed corpora of the fuzz targets, fuzz/corpus/<target>/, from
// small real inputs made with the formats' own writers: version files, data
// files and bundles as the launcher and the content build write them, JSON
// texts and protocol messages in the shapes the targets read. The files are
// kept in the repository; run this again after a format changes:
//   build/fuzz/fuzz/seed_corpus fuzz/corpus
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <stdexcept>
#include <string>
#include <vector>

#include "base/binary_writer.h"
#include "engine/assets/asset_bundle.h"
#include "formats/utility.h"
#include "formats/version_file.h"
#include "formats/vfile.h"

namespace {

namespace fs = std::filesystem;
using rovane::formats::Utility;
using rovane::formats::VFile;

// A file to be stored; RecordsOf derives the length and the hash from `bytes`.
struct Content {
    std::string name;
    std::string bytes;
};

// Existing folders are accepted and an existing file is truncated, so a second run replaces the
// seeds of the same name.
void Save(const fs::path& folder, const std::string& name, const std::string& bytes) {
    fs::create_directories(folder);
    std::ofstream out(folder / name, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), std::streamsize(bytes.size()));
    // This test also catches a failed open, which leaves the stream in a failed state.
    if (!out) throw std::runtime_error("cannot write " + (folder / name).string());
}

std::vector<VFile> RecordsOf(const std::vector<Content>& contents) {
    std::vector<VFile> records;
    for (const auto& content : contents) {
        VFile record;
        record.name = content.name;
        record.len = int64_t(content.bytes.size());
        record.hash = Utility::GetCRC32Hash(std::string_view(content.bytes));
        records.push_back(record);
    }
    return records;
}

// From no files at all to a mixed set with binary content, a non-ASCII name and an empty file. The
// binary entry gives its length of 8 because a plain literal would end at its first zero byte.
const std::vector<std::vector<Content>> CONTENT_SETS = {
    {},
    {{"config.json", "{\"speed\": 2}"}},
    {{"scripts/Game.dll", std::string("MZ\x90\0\x03\0\0\0", 8)},
     {"ui/main.bundle", "RBND"},
     {"texts/中文.txt", "你好，世界"},
     {"empty", ""}},
};

void WriteVersionFiles(const fs::path& folder) {
    for (size_t i = 0; i < CONTENT_SETS.size(); ++i) {
        rovane::formats::VersionFile ver;
        // Gives the versions 1, 8 and 15 for the three sets.
        ver.version = int32_t(i * 7 + 1);
        ver.files = RecordsOf(CONTENT_SETS[i]);
        rovane::base::BinaryWriter writer;
        ver.Write(writer);
        Save(folder, "ver_" + std::to_string(i), writer.Bytes());
    }
}

void WriteDataFiles(const fs::path& folder) {
    for (size_t i = 0; i < CONTENT_SETS.size(); ++i) {
        rovane::base::BinaryWriter writer;
        VFile::WriteList(writer, RecordsOf(CONTENT_SETS[i]));
        std::string image = writer.Bytes();
        // The contents follow the index in record order with no gaps, because a record stores no
        // offset: its place follows from the lengths before it.
        for (const auto& content : CONTENT_SETS[i]) image += content.bytes;
        Save(folder, "res_" + std::to_string(i), image);
    }
}

void WriteBundles(const fs::path& folder) {
    rovane::engine::BundleWriter empty;
    // A bundle without assets covers the smallest output of the writer.
    Save(folder, "empty.bundle", empty.ToBytes());
    rovane::engine::BundleWriter scene;
    scene.Add("Main", "Scene", R"({"objects": [{"name": "Camera", "components": []}]})");
    scene.Add("logo.png", "Texture2D", std::string("\x89PNG\r\n\x1a\n", 8));
    scene.Add("texts", "TextAsset", "标题=开始\n");
    Save(folder, "scene.bundle", scene.ToBytes());
}

void WriteJsonTexts(const fs::path& folder) {
    const std::vector<std::string> texts = {
        R"({})",
        R"({"small": -12, "big": 18446744073709551615, "f": 1.5, "b": true, "c": "y"})",
        R"({"inners": [{"d": 0.25, "s": "a"}, {"d": -3e10, "s": null}], "table": {"1": ["x", "y"], "-7": []}})",
        R"({"raw": {"nested": [1, "two", false, null]}, "c": "\u4e2d", "small": 127})",
    };
    for (size_t i = 0; i < texts.size(); ++i) Save(folder, "json_" + std::to_string(i), texts[i]);
}

// Protocol-buffer wire format, written out field by field.
class Message {
  public:
    Message& Varint(uint32_t field, uint64_t value) { return Key(field, 0).Raw(value); }
    // The four bytes go out lowest first, as the wire format wants on any host: field 2 with
    // 0xdeadbeef becomes 15 ef be ad de.
    Message& Fixed32(uint32_t field, uint32_t value) {
        Key(field, 5);
        for (int i = 0; i < 4; ++i) _bytes += char((value >> (8 * i)) & 0xff);
        return *this;
    }
    Message& Fixed64(uint32_t field, uint64_t value) {
        Key(field, 1);
        for (int i = 0; i < 8; ++i) _bytes += char((value >> (8 * i)) & 0xff);
        return *this;
    }
    // The length prefix counts bytes, not elements, so this one method serves strings, blobs,
    // nested messages and packed numbers.
    Message& Bytes(uint32_t field, const std::string& bytes) {
        Key(field, 2).Raw(bytes.size());
        _bytes += bytes;
        return *this;
    }
    const std::string& Text() const { return _bytes; }

  private:
    // The wire type takes the low three bits. Field 101 with type 2 gives 101 * 8 + 2 = 810,
    // stored as aa 06. Widening first keeps the shift from dropping high bits of the field number.
    Message& Key(uint32_t field, uint32_t wireType) { return Raw(uint64_t(field) << 3 | wireType); }
    // Base-128 varint, low group first, with the top bit set on each byte except the last. For 150
    // the low seven bits are 0x16, stored as 0x96, and the remaining 1 follows as 0x01. The loop
    // tests at its end so that 0 still produces one byte.
    Message& Raw(uint64_t value) {
        do {
            uint8_t byte = value & 0x7f;
            value >>= 7;
            _bytes += char(value ? byte | 0x80 : byte);
        } while (value);
        return *this;
    }
    std::string _bytes;
};

void WriteProtoMessages(const fs::path& folder) {
    // Text() returns a reference into the temporary Message, which dies at the end of this
    // statement, so the result must be copied into a string and not bound to a reference.
    const std::string leaf = Message().Varint(1, 42).Bytes(2, "leaf").Text();
    const std::string packed("\x01\x02\x96\x01", 4);  // 1, 2, 150
    // The set runs from an empty message through scalars and length-delimited fields to a child
    // within a child. 0x3ff0000000000000 is the bit pattern of the double 1.0. Fields 100 and 101
    // are not registered for Tree and so exercise the keeping of unknown fields.
    const std::vector<std::string> messages = {
        "",
        Message().Varint(1, 3).Fixed32(2, 0xdeadbeef).Fixed64(3, 0x3ff0000000000000).Varint(4, 1).Text(),
        Message()
            .Bytes(5, packed)
            .Bytes(6, std::string("\0\xff", 2))
            .Bytes(7, leaf)
            .Bytes(8, leaf)
            .Bytes(8, leaf)
            .Text(),
        Message()
            .Bytes(9, Message().Varint(1, 5).Bytes(9, Message().Varint(4, 1).Text()).Text())
            .Varint(100, 7)
            .Bytes(101, "unknown")
            .Text(),
    };
    for (size_t i = 0; i < messages.size(); ++i) Save(folder, "proto_" + std::to_string(i), messages[i]);
}

}  // namespace

// Returns 2 for wrong usage and 1 when a seed cannot be written. The first error stops the run and
// leaves the seeds already written in place. Each subfolder carries the name of the target that
// reads it.
int main(int argc, char** argv) {
    if (argc != 2) {
        std::cerr << "usage: seed_corpus <corpus folder>\n";
        return 2;
    }
    const fs::path root = argv[1];
    try {
        WriteVersionFiles(root / "version_file_fuzz");
        WriteDataFiles(root / "data_file_fuzz");
        WriteBundles(root / "bundle_reader_fuzz");
        WriteJsonTexts(root / "json_mapper_fuzz");
        WriteProtoMessages(root / "proto_serializer_fuzz");
    } catch (const std::exception& error) {
        std::cerr << "seed_corpus: " << error.what() << "\n";
        return 1;
    }
    return 0;
}
