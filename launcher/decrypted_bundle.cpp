/*
 * Runs the encrypted assets of a bundle through AES-ECB in a copy of its bytes, leaving everything
 * outside their regions as it was. Decrypt() and Encrypt() are one Transform() with the direction
 * flipped. Both locate the regions through the bundle's own index, so it must parse in either
 * form.
 */
#include "launcher/decrypted_bundle.h"

#include <algorithm>
#include <vector>

#include "engine/assets/asset_bundle.h"
#include "script/hotfix/crypto_helper.h"
#include "script/hotfix/dll_mgr.h"
#include "script/hotfix/init.h"

namespace rovane::launcher {
namespace {

bool IsEncryptedAsset(std::string_view name) {
    return name == script::DLLMgr::ENCRYPTED_PATH || name == script::Init::SYMBOLS_ASSET_PATH;
}

// The regions of the encrypted assets, or absent when `bytes` is no bundle
// with any (or a region lies outside it or is not whole blocks).
std::optional<std::vector<engine::AssetBundle::Entry>> EncryptedRegions(std::string_view bytes) {
    auto entries = engine::AssetBundle::ParseIndex(bytes);
    if (!entries) return std::nullopt;
    std::vector<engine::AssetBundle::Entry> regions;
    for (auto& entry : *entries) {
        if (!IsEncryptedAsset(entry.name)) continue;
        // One bad region rejects the whole bundle. The offset is tested first so that the
        // subtraction cannot go below zero: with 100 bytes and offset 96, a length of 16 fails
        // because only 4 remain.
        if (entry.length == 0 || entry.length % script::CryptoHelper::BLOCK_SIZE != 0 ||
            entry.offset > bytes.size() || entry.length > bytes.size() - entry.offset)
            return std::nullopt;
        regions.push_back(std::move(entry));
    }
    // A bundle without such assets gives absent, not an empty list, which lets
    // HasEncryptedAssets() just test for a value.
    if (regions.empty()) return std::nullopt;
    return regions;
}

// Every region of `bytes` run through AES-ECB without padding.
std::optional<std::string> Transform(std::string_view bytes, std::string_view key, bool encrypt) {
    auto regions = EncryptedRegions(bytes);
    if (!regions || !script::CryptoHelper::IsValidKey(key)) return std::nullopt;
    std::string out(bytes);
    for (const auto& region : *regions) {
        auto blocks = script::CryptoHelper::AesBlocks(
            std::span<const uint8_t>(reinterpret_cast<const uint8_t*>(bytes.data()) + region.offset,
                                     region.length),
            key, encrypt);
        // The result overwrites the region in place, so a longer one would run into the bytes
        // behind it.
        if (!blocks || blocks->size() != region.length) return std::nullopt;
        std::copy(blocks->begin(), blocks->end(), out.begin() + static_cast<std::ptrdiff_t>(region.offset));
    }
    return out;
}

}  // namespace

bool DecryptedBundle::HasEncryptedAssets(std::string_view bundle) {
    return EncryptedRegions(bundle).has_value();
}

std::optional<std::string> DecryptedBundle::Decrypt(std::string_view bundle, std::string_view key) {
    return Transform(bundle, key, false);
}

std::optional<std::string> DecryptedBundle::Encrypt(std::string_view decrypted, std::string_view key) {
    return Transform(decrypted, key, true);
}

}  // namespace rovane::launcher
