#include "script/runtime/recursive_methods.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

namespace rovane::script {
namespace {

constexpr uint32_t METHOD_DEF_TABLE = 0x06;
constexpr uint32_t METHOD_DEF_TOKEN = 0x06000000;

// Bounds-checked little-endian reads of the image; a read outside it ends the
// walk (nothing is marked).
class Bytes {
  public:
    explicit Bytes(const std::string& image) : _image(image) {}
    bool Has(size_t at, size_t count) const { return at <= _image.size() && count <= _image.size() - at; }
    uint32_t Read(size_t at, size_t count) const {
        if (!Has(at, count)) throw OutOfImage();
        uint32_t value = 0;
        for (size_t i = count; i > 0; --i) value = (value << 8) | static_cast<uint8_t>(_image[at + i - 1]);
        return value;
    }
    uint32_t U8(size_t at) const { return Read(at, 1); }
    uint32_t U16(size_t at) const { return Read(at, 2); }
    uint32_t U32(size_t at) const { return Read(at, 4); }
    struct OutOfImage {};

  private:
    const std::string& _image;
};

struct Section {
    uint32_t virtualAddress;
    uint32_t virtualSize;
    uint32_t rawOffset;
    uint32_t rawSize;
};

std::optional<size_t> FileOffset(const std::vector<Section>& sections, uint32_t rva) {
    for (const Section& section : sections) {
        const uint32_t extent = std::max(section.virtualSize, section.rawSize);
        if (rva >= section.virtualAddress && rva - section.virtualAddress < extent) {
            const uint32_t into = rva - section.virtualAddress;
            if (into >= section.rawSize) return std::nullopt;
            return size_t(section.rawOffset) + into;
        }
    }
    return std::nullopt;
}

// The operand size of the IL instruction at `at` (after its opcode bytes,
// whose count goes to `opcodeSize`); absent for an opcode this walk does not
// know, which ends the walk of that method.
std::optional<size_t> OperandSize(const Bytes& bytes, size_t at, size_t& opcodeSize) {
    const uint32_t op = bytes.U8(at);
    opcodeSize = 1;
    if (op == 0xFE) {
        opcodeSize = 2;
        const uint32_t second = bytes.U8(at + 1);
        if (second <= 0x05 || second == 0x0F || second == 0x11 || second == 0x13 || second == 0x14 ||
            second == 0x17 || second == 0x18 || second == 0x1A || second == 0x1D || second == 0x1E)
            return 0;
        if (second == 0x06 || second == 0x07 || second == 0x15 || second == 0x16 || second == 0x1C) return 4;
        if (second >= 0x09 && second <= 0x0E) return 2;
        if (second == 0x12 || second == 0x19) return 1;
        return std::nullopt;
    }
    if (op >= 0x0E && op <= 0x13) return 1;                    // ldarg.s ... stloc.s
    if (op == 0x1F) return 1;                                  // ldc.i4.s
    if (op == 0x20 || op == 0x22) return 4;                    // ldc.i4, ldc.r4
    if (op == 0x21 || op == 0x23) return 8;                    // ldc.i8, ldc.r8
    if (op >= 0x27 && op <= 0x29) return 4;                    // jmp, call, calli
    if (op >= 0x2B && op <= 0x37) return 1;                    // short branches
    if (op >= 0x38 && op <= 0x44) return 4;                    // branches
    if (op == 0x45) return 4 + size_t(bytes.U32(at + 1)) * 4;  // switch
    if (op == 0x6F || (op >= 0x70 && op <= 0x75) || op == 0x79 || (op >= 0x7B && op <= 0x81) || op == 0x8C ||
        op == 0x8D || op == 0x8F || (op >= 0xA3 && op <= 0xA5) || op == 0xC2 || op == 0xC6 || op == 0xD0 ||
        op == 0xDD)
        return 4;
    if (op == 0xDE) return 1;  // leave.s
    if (op <= 0x0D || (op >= 0x14 && op <= 0x1E) || op == 0x25 || op == 0x26 || op == 0x2A ||
        (op >= 0x46 && op <= 0x6E) || op == 0x76 || op == 0x7A || (op >= 0x82 && op <= 0x8B) || op == 0x8E ||
        (op >= 0x90 && op <= 0xA2) || (op >= 0xB3 && op <= 0xBA) || op == 0xC3 ||
        (op >= 0xD1 && op <= 0xDC) || op == 0xDF || op == 0xE0)
        return 0;
    return std::nullopt;
}

// The methods of this image that the body at `body` calls directly (row
// numbers, 1-based).
std::vector<uint32_t> Callees(const Bytes& bytes, size_t body, uint32_t methodCount) {
    std::vector<uint32_t> callees;
    const uint32_t first = bytes.U8(body);
    size_t code = 0;
    size_t length = 0;
    if ((first & 0x3) == 0x2) {
        code = body + 1;
        length = first >> 2;
    } else if ((first & 0x3) == 0x3) {
        code = body + size_t(bytes.U16(body) >> 12) * 4;
        length = bytes.U32(body + 4);
    } else {
        return callees;
    }
    if (!bytes.Has(code, length)) return callees;
    for (size_t at = code; at < code + length;) {
        size_t opcodeSize = 0;
        const std::optional<size_t> operand = OperandSize(bytes, at, opcodeSize);
        if (!operand) break;
        const uint32_t op = bytes.U8(at);
        if (opcodeSize == 1 && (op == 0x27 || op == 0x28 || op == 0x6F || op == 0x73)) {
            const uint32_t token = bytes.U32(at + 1);
            const uint32_t row = token & 0x00FFFFFF;
            if ((token & 0xFF000000) == METHOD_DEF_TOKEN && row >= 1 && row <= methodCount)
                callees.push_back(row);
        }
        at += opcodeSize + *operand;
    }
    return callees;
}

// The rows (1-based) that lie on a cycle of `calls`: strongly connected
// components of more than one method, or a method that calls itself.
std::vector<uint32_t> OnCycles(const std::vector<std::vector<uint32_t>>& calls) {
    const size_t count = calls.size();
    std::vector<int64_t> index(count, -1);
    std::vector<int64_t> low(count, 0);
    std::vector<bool> onStack(count, false);
    std::vector<size_t> stack;
    std::vector<uint32_t> result;
    int64_t next = 0;
    struct Visit {
        size_t node;
        size_t edge;
    };
    for (size_t root = 1; root < count; ++root) {
        if (index[root] >= 0) continue;
        std::vector<Visit> work{{root, 0}};
        index[root] = low[root] = next++;
        stack.push_back(root);
        onStack[root] = true;
        while (!work.empty()) {
            Visit& visit = work.back();
            const size_t node = visit.node;
            if (visit.edge < calls[node].size()) {
                const size_t callee = calls[node][visit.edge++];
                if (index[callee] < 0) {
                    index[callee] = low[callee] = next++;
                    stack.push_back(callee);
                    onStack[callee] = true;
                    work.push_back({callee, 0});
                } else if (onStack[callee]) {
                    low[node] = std::min(low[node], index[callee]);
                }
                continue;
            }
            if (low[node] == index[node]) {
                std::vector<size_t> component;
                size_t member = 0;
                do {
                    member = stack.back();
                    stack.pop_back();
                    onStack[member] = false;
                    component.push_back(member);
                } while (member != node);
                const bool selfCall =
                    std::find(calls[node].begin(), calls[node].end(), node) != calls[node].end();
                if (component.size() > 1 || selfCall)
                    for (size_t each : component) result.push_back(static_cast<uint32_t>(each));
            }
            work.pop_back();
            if (!work.empty()) low[work.back().node] = std::min(low[work.back().node], low[node]);
        }
    }
    return result;
}

std::vector<uint32_t> Mark(std::string& image) {
    const Bytes bytes(image);
    if (image.size() < 0x40 || image[0] != 'M' || image[1] != 'Z') return {};
    const size_t pe = bytes.U32(0x3C);
    if (bytes.U32(pe) != 0x00004550) return {};  // "PE\0\0"
    const uint32_t sectionCount = bytes.U16(pe + 6);
    const uint32_t optionalSize = bytes.U16(pe + 20);
    const size_t optional = pe + 24;
    const uint32_t magic = bytes.U16(optional);
    const size_t directories = optional + (magic == 0x20B ? 112 : 96);
    const uint32_t cliRva = bytes.U32(directories + 14 * 8);
    std::vector<Section> sections;
    for (uint32_t i = 0; i < sectionCount; ++i) {
        const size_t at = optional + optionalSize + size_t(i) * 40;
        sections.push_back({bytes.U32(at + 12), bytes.U32(at + 8), bytes.U32(at + 20), bytes.U32(at + 16)});
    }
    const auto cli = FileOffset(sections, cliRva);
    if (!cli) return {};
    const auto root = FileOffset(sections, bytes.U32(*cli + 8));
    if (!root || bytes.U32(*root) != 0x424A5342) return {};  // "BSJB"
    const size_t versionLength = bytes.U32(*root + 12);
    size_t stream = *root + 16 + versionLength + 4;
    const uint32_t streamCount = bytes.U16(*root + 16 + versionLength + 2);
    std::optional<size_t> tables;
    for (uint32_t i = 0; i < streamCount; ++i) {
        const size_t offset = bytes.U32(stream);
        size_t name = stream + 8;
        std::string text;
        while (bytes.U8(name) != 0) text += static_cast<char>(bytes.U8(name++));
        stream = name + 1;
        stream = (stream + 3) & ~size_t(3);
        if (text == "#~") tables = *root + offset;
    }
    if (!tables) return {};  // "#-" (edit-and-continue tables) is not walked
    const uint32_t heapSizes = bytes.U8(*tables + 6);
    const uint64_t valid = uint64_t(bytes.U32(*tables + 8)) | (uint64_t(bytes.U32(*tables + 12)) << 32);
    std::array<uint32_t, 64> rows{};
    size_t at = *tables + 24;
    for (int t = 0; t < 64; ++t) {
        if ((valid >> t) & 1) {
            rows[t] = bytes.U32(at);
            at += 4;
        }
    }
    if (rows[0x05] != 0) return {};  // method pointers: an unoptimised layout
    const size_t strings = heapSizes & 0x1 ? 4 : 2;
    const size_t guids = heapSizes & 0x2 ? 4 : 2;
    const size_t blobs = heapSizes & 0x4 ? 4 : 2;
    auto index = [&](int table) -> size_t { return rows[table] < 0x10000 ? 2 : 4; };
    auto coded = [&](std::initializer_list<int> of, int bits) -> size_t {
        uint32_t most = 0;
        for (int table : of) most = std::max(most, rows[table]);
        return most < (1u << (16 - bits)) ? 2 : 4;
    };
    const std::array<size_t, 6> rowSizes = {
        2 + strings + 3 * guids,                                                     // Module
        coded({0x00, 0x1A, 0x23, 0x01}, 2) + 2 * strings,                            // TypeRef
        4 + 2 * strings + coded({0x02, 0x01, 0x1B}, 2) + index(0x04) + index(0x06),  // TypeDef
        index(0x04),                                                                 // FieldPtr
        2 + strings + blobs,                                                         // Field
        index(0x06),                                                                 // MethodPtr
    };
    size_t methods = at;
    for (int t = 0; t < 6; ++t) methods += size_t(rows[t]) * rowSizes[t];
    const size_t methodRow = 4 + 2 + 2 + strings + blobs + index(0x08);
    const uint32_t methodCount = rows[METHOD_DEF_TABLE];

    std::vector<std::vector<uint32_t>> calls(size_t(methodCount) + 1);
    for (uint32_t row = 1; row <= methodCount; ++row) {
        const uint32_t rva = bytes.U32(methods + size_t(row - 1) * methodRow);
        if (rva == 0) continue;
        if (const auto body = FileOffset(sections, rva)) calls[row] = Callees(bytes, *body, methodCount);
    }
    std::vector<uint32_t> marked = OnCycles(calls);
    for (uint32_t& row : marked) {
        const size_t flags = methods + size_t(row - 1) * methodRow + 4;
        const uint32_t value = bytes.U16(flags) | RecursiveMethods::NO_INLINING;
        image[flags] = static_cast<char>(value & 0xFF);
        image[flags + 1] = static_cast<char>(value >> 8);
        row |= METHOD_DEF_TOKEN;
    }
    return marked;
}

}  // namespace

std::vector<uint32_t> RecursiveMethods::MarkNotInlined(std::string& image) {
    try {
        return Mark(image);
    } catch (const Bytes::OutOfImage&) {
        return {};
    }
}

}  // namespace rovane::script
