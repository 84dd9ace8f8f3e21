#include "tests/support/data_file_fixture.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <random>

namespace rovane::test_support {
namespace {

// Low byte first, whatever the host's byte order: 258 becomes 02 01 00 00. The unsigned cast gives
// negative values their two's complement bytes.
void Int32(std::string& out, int32_t value) {
    for (int i = 0; i < 4; ++i) out.push_back(char(uint32_t(value) >> (8 * i)));
}

void Int64(std::string& out, int64_t value) {
    for (int i = 0; i < 8; ++i) out.push_back(char(uint64_t(value) >> (8 * i)));
}

// Length prefix in groups of seven bits, lowest first, with the high bit set on each byte but the
// last. A length of 300 gives AC 02: the low byte of 300 | 0x80, then 300 >> 7 = 2.
void Text(std::string& out, const std::string& text) {
    uint32_t length = uint32_t(text.size());
    while (length >= 0x80) {
        out.push_back(char(length | 0x80));
        length >>= 7;
    }
    out.push_back(char(length));
    out += text;
}

void Records(std::string& out, const std::vector<PackedFile>& files) {
    Int32(out, int32_t(files.size()));
    for (const auto& file : files) {
        Text(out, file.name);
        Int64(out, int64_t(file.content.size()));
        Text(out, file.hash.empty() ? ReferenceHash(file.content) : file.hash);
    }
}

}  // namespace

// Bitwise CRC-32 in its reflected form, as eight lower-case hex digits. Empty content leaves the
// register at all ones, which inverts to "00000000".
std::string ReferenceHash(const std::string& content) {
    uint32_t v = 0xFFFFFFFFu;
    for (unsigned char b : content) {
        v ^= b;
        for (int i = 0; i < 8; ++i) v = (v & 1) ? (v >> 1) ^ 0xEDB88320u : v >> 1;
    }
    char text[9];
    std::snprintf(text, sizeof text, "%08x", ~v);
    return text;
}

std::string DataFileImage(const std::vector<PackedFile>& files) {
    std::string out;
    Records(out, files);
    for (const auto& file : files) out += file.content;
    return out;
}

std::string VersionFileImage(int32_t version, const std::vector<PackedFile>& files) {
    std::string out;
    Int32(out, version);
    Records(out, files);
    return out;
}

std::string RandomContent(size_t size, uint32_t seed) {
    std::mt19937 random(seed);
    std::string content(size, '\0');
    for (auto& c : content) c = char(random());
    return content;
}

formats::VFile RecordOf(const PackedFile& file) {
    formats::VFile record;
    record.name = file.name;
    record.len = int64_t(file.content.size());
    record.hash = file.hash.empty() ? ReferenceHash(file.content) : file.hash;
    return record;
}

std::vector<formats::VFile> RecordsOf(const std::vector<PackedFile>& files) {
    std::vector<formats::VFile> records;
    for (const auto& file : files) records.push_back(RecordOf(file));
    return records;
}

// Returns void because ASSERT_TRUE needs it; a failed write ends this function only, and the
// caller carries on.
void WriteBytes(const std::string& path, const std::string& bytes) {
    auto parent = std::filesystem::path(path).parent_path();
    if (!parent.empty()) std::filesystem::create_directories(parent);
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), std::streamsize(bytes.size()));
    ASSERT_TRUE(out.good()) << path;
}

std::string ReadBytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    EXPECT_TRUE(in.good()) << "cannot read " << path;
    return std::string(std::istreambuf_iterator<char>(in), {});
}

}  // namespace rovane::test_support
