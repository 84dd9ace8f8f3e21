#include "script/hotfix/dll_mgr.h"

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "base/files.h"
#include "base/format.h"
#include "script/hotfix/crypto_helper.h"
#include "services/log.h"

namespace rovane::script {

std::string DLLMgr::DllPath = "Assets/HotUpdateResources/Dll/Hidden~/HotUpdateScripts.dll";

std::optional<std::vector<uint8_t>> DLLMgr::FileToByte(const std::string& fileUrl) {
    try {
        // Only regular files: a folder opens as a stream on Linux and reports a nonsense length.
        std::error_code error;
        if (!std::filesystem::is_regular_file(fileUrl, error)) return std::nullopt;
        std::ifstream stream(fileUrl, std::ios::binary | std::ios::ate);
        if (!stream) return std::nullopt;
        std::streamoff length = stream.tellg();
        if (length < 0) return std::nullopt;
        std::vector<uint8_t> bytes(static_cast<size_t>(length));
        stream.seekg(0);
        if (!stream.read(reinterpret_cast<char*>(bytes.data()), length)) return std::nullopt;
        return bytes;
    } catch (...) {
        return std::nullopt;
    }
}

bool DLLMgr::ByteToFile(std::span<const uint8_t> byteArray, const std::string& fileName) {
    try {
        base::WriteFileAtomic(
            fileName, std::string_view(reinterpret_cast<const char*>(byteArray.data()), byteArray.size()));
        return true;
    } catch (...) {
        return false;
    }
}

void DLLMgr::Delete(const std::string& path) {
    namespace fs = std::filesystem;
    fs::file_status status = fs::symlink_status(path);
    if (fs::is_symlink(status) || fs::is_regular_file(status)) {
        fs::remove(path);
        status = fs::symlink_status(path);
    }
    if (fs::is_directory(status)) fs::remove_all(path);
}

std::optional<std::string> DLLMgr::KeyFromEnvironment() {
    const char* value = std::getenv(KEY_VARIABLE);
    if (!value || !*value) return std::nullopt;
    return std::string(value);
}

bool DLLMgr::MakeBytes() {
    auto key = KeyFromEnvironment();
    if (!key) {
        services::Log::PrintError(base::Format("DLLMgr.MakeBytes: no hot-fix key; set {0}", KEY_VARIABLE));
        return false;
    }
    return MakeBytes(*key);
}

bool DLLMgr::MakeBytes(std::string_view key) {
    auto started = std::chrono::steady_clock::now();
    auto plain = FileToByte(DllPath);
    if (!plain) {
        services::Log::PrintError(base::Format("DLLMgr.MakeBytes: cannot read {0}", DllPath));
        return false;
    }
    auto encrypted = CryptoHelper::AesEncrypt(*plain, key);
    if (!encrypted) return false;  // CryptoHelper has logged why
    if (!ByteToFile(*encrypted, std::string(ENCRYPTED_PATH))) {
        services::Log::PrintError(base::Format("DLLMgr.MakeBytes: cannot write {0}", ENCRYPTED_PATH));
        return false;
    }
    auto elapsed =
        std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - started);
    services::Log::Print(base::Format("Convert Dlls in: {0} ms.", elapsed.count()));
    return true;
}

}  // namespace rovane::script
