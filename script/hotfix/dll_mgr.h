// Whole-file reads and writes for the hot-fix assembly, and the development-time
// conversion that encrypts the built assembly into the resource the loader
// reads. Paths are relative to the working directory unless absolute.
// Stateless apart from the process-wide `DllPath` setting (main thread).
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace rovane::script {

class DLLMgr {
  public:
    // The unencrypted assembly in the development folder (the same path the start-up reads).
    static std::string DllPath;
    // Where MakeBytes writes the encrypted resource.
    static constexpr std::string_view ENCRYPTED_PATH = "Assets/HotUpdateResources/Dll/HotUpdateScripts.bytes";
    // The environment variable that carries the hot-fix key text on development machines.
    static constexpr const char* KEY_VARIABLE = "ROVANE_HOTFIX_KEY";

    // The file's whole content; absent on any failure (nothing logged).
    static std::optional<std::vector<uint8_t>> FileToByte(const std::string& fileUrl);
    // Replaces the file's content with `byteArray` (creating the file; the folder must
    // exist). The new content is written beside and renamed into place, so a failure
    // leaves the old content. False on any failure (nothing logged).
    static bool ByteToFile(std::span<const uint8_t> byteArray, const std::string& fileName);
    // Removes the file at `path` if there is one, then the folder at `path` with
    // everything in it if there is one. A symbolic link is removed, never followed.
    // Throws std::filesystem::filesystem_error when something present cannot be removed.
    static void Delete(const std::string& path);

    // Encrypts the file at DllPath with the key from ROVANE_HOTFIX_KEY into
    // ENCRYPTED_PATH and logs "Convert Dlls in: N ms.". True when written; each
    // failure is logged with the framework log's error operation.
    static bool MakeBytes();
    static bool MakeBytes(std::string_view key);

    // The key text from ROVANE_HOTFIX_KEY, absent when the variable is unset or empty.
    static std::optional<std::string> KeyFromEnvironment();
};

}  // namespace rovane::script
