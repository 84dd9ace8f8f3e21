/*
 * Checks the file helpers of DLLMgr and its MakeBytes step, which reads an assembly, encrypts it
 * with a key taken from the environment and writes the result to a fixed relative path. MakeBytes
 * depends on process-wide state: the working directory, the static DllPath and the key variable. A
 * scope object therefore saves that state and puts it back when a test ends. It must be created
 * after the temporary folder, so that it is destroyed first and the process has left the folder
 * before that is removed.
 */
#include "script/hotfix/dll_mgr.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "base/files.h"
#include "base/log.h"
#include "script/hotfix/crypto_helper.h"

namespace rovane::script {

namespace {

using script::CryptoHelper;
using script::DLLMgr;

// Runs the test body inside `folder` and restores the working directory, DllPath
// and the key variable afterwards.
class DevelopmentFolder {
  public:
    // The directory and DllPath are saved before anything is changed. The key is copied into a
    // string, since a later setenv may invalidate the pointer that getenv returned.
    explicit DevelopmentFolder(const std::string& folder)
        : _previous(std::filesystem::current_path()), _dllPath(DLLMgr::DllPath) {
        const char* key = std::getenv(DLLMgr::KEY_VARIABLE);
        if (key) _key = key;
        std::filesystem::current_path(folder);
    }
    ~DevelopmentFolder() {
        std::filesystem::current_path(_previous);
        DLLMgr::DllPath = _dllPath;
        if (_key) {
            setenv(DLLMgr::KEY_VARIABLE, _key->c_str(), 1);
        } else {
            unsetenv(DLLMgr::KEY_VARIABLE);
        }
    }

  private:
    std::filesystem::path _previous;
    std::string _dllPath;
    // Empty means that the variable was not set at all, which the destructor restores by unsetting
    // it; a variable set to an empty text is kept apart from that.
    std::optional<std::string> _key;
};

TEST(DLLMgrTest, DllPathStartsAtTheDevelopmentAssembly) {
    // DllPath can be changed at run time, so this holds only while tests that set it also restore
    // it.
    EXPECT_EQ(DLLMgr::DllPath, "Assets/HotUpdateResources/Dll/Hidden~/HotUpdateScripts.dll");
}

TEST(DLLMgrTest, FileToByteReadsWholeFilesAndIsAbsentOtherwise) {
    base::TemporaryFolder folder("dllmgr");
    std::string content("\x00\x01\xff tail", 7);
    base::WriteFileAtomic(folder / "a.dll", content);
    base::WriteFileAtomic(folder / "empty", "");
    auto bytes = DLLMgr::FileToByte(folder / "a.dll");
    ASSERT_TRUE(bytes.has_value());
    EXPECT_EQ(std::string(bytes->begin(), bytes->end()), content);
    auto empty = DLLMgr::FileToByte(folder / "empty");
    ASSERT_TRUE(empty.has_value());
    // An empty file yields a present but empty buffer, while a missing file yields no buffer;
    // callers can tell the two apart.
    EXPECT_TRUE(empty->empty());
    base::CapturedLog log;
    EXPECT_FALSE(DLLMgr::FileToByte(folder / "missing").has_value());
    EXPECT_FALSE(DLLMgr::FileToByte(folder.Path()).has_value());  // a folder is not a file
    EXPECT_TRUE(log.AllLines().empty());
}

TEST(DLLMgrTest, ByteToFileReplacesContentAndReportsFailure) {
    base::TemporaryFolder folder("dllmgr");
    std::vector<uint8_t> longer(100, 'x');
    std::vector<uint8_t> shorter = {'o', 'k'};
    EXPECT_TRUE(DLLMgr::ByteToFile(longer, folder / "out"));
    // Two bytes replace a hundred. Had the file not been cut, the old x's would still follow
    // \"ok\".
    EXPECT_TRUE(DLLMgr::ByteToFile(shorter, folder / "out"));
    EXPECT_EQ(base::ReadFile(folder / "out"), "ok");
    base::CapturedLog log;
    // The parent folder is not created on demand; the false result is the only sign of failure, as
    // nothing is logged.
    EXPECT_FALSE(DLLMgr::ByteToFile(shorter, folder / "no-such-folder/out"));
    EXPECT_TRUE(log.AllLines().empty());
}

TEST(DLLMgrTest, DeleteRemovesFilesAndFolderTreesButNotLinkTargets) {
    base::TemporaryFolder folder("dllmgr");
    base::CreateDirectories(folder / "tree/inner");
    base::WriteFileAtomic(folder / "tree/inner/x", "x");
    base::WriteFileAtomic(folder / "file", "f");
    base::CreateDirectories(folder / "kept");
    base::WriteFileAtomic(folder / "kept/y", "y");
    std::filesystem::create_directory_symlink(folder / "kept", folder / "link");

    DLLMgr::Delete(folder / "file");
    DLLMgr::Delete(folder / "tree");
    DLLMgr::Delete(folder / "link");
    // Deleting something that does not exist must pass quietly, without an exception.
    DLLMgr::Delete(folder / "absent");

    EXPECT_FALSE(std::filesystem::exists(folder / "file"));
    EXPECT_FALSE(std::filesystem::exists(folder / "tree"));
    // A plain exists follows links, so it would call a dangling link absent; symlink_status
    // examines the link itself.
    EXPECT_FALSE(std::filesystem::exists(std::filesystem::symlink_status(folder / "link")));
    EXPECT_TRUE(base::FileExists(folder / "kept/y"));
}

TEST(DLLMgrTest, MakeBytesEncryptsTheAssemblyWhereTheLoaderLooks) {
    base::TemporaryFolder folder("dllmgr");
    base::CreateDirectories(folder / "Assets/HotUpdateResources/Dll/Hidden~");
    std::string assembly(5000, '\0');
    // The values repeat every 251 bytes, which never lines up with 16 byte blocks, so a swapped or
    // lost block would show. The 5000 bytes also leave a partial last block.
    for (size_t i = 0; i < assembly.size(); ++i) assembly[i] = static_cast<char>(i % 251);
    base::WriteFileAtomic(folder / "Assets/HotUpdateResources/Dll/Hidden~/HotUpdateScripts.dll", assembly);
    // From here on relative paths resolve inside the temporary folder, which is how the default
    // DllPath finds the assembly written above.
    DevelopmentFolder inside(folder.Path());
    const std::string key = "0123456789abcdef0123456789abcdef";
    setenv(DLLMgr::KEY_VARIABLE, key.c_str(), 1);

    base::CapturedLog log;
    ASSERT_TRUE(DLLMgr::MakeBytes());
    auto written = DLLMgr::FileToByte(std::string(DLLMgr::ENCRYPTED_PATH));
    ASSERT_TRUE(written.has_value());
    auto plain = CryptoHelper::AesDecrypt(*written, key);
    ASSERT_TRUE(plain.has_value());
    EXPECT_EQ(std::string(plain->begin(), plain->end()), assembly);
    auto lines = log.Lines(base::LogLevel::Info);
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines[0].rfind("[Rovane] Convert Dlls in: ", 0), 0u);
    // The elapsed time varies, so only the text before it and the last four characters are
    // compared.
    EXPECT_EQ(lines[0].substr(lines[0].size() - 4), " ms.");
    EXPECT_EQ(lines[0].find(key), std::string::npos);
}

TEST(DLLMgrTest, MakeBytesFailuresAreLoggedAndWriteNothing) {
    base::TemporaryFolder folder("dllmgr");
    base::CreateDirectories(folder / "Assets/HotUpdateResources/Dll");
    base::WriteFileAtomic(folder / "plain.dll", "assembly");
    DevelopmentFolder inside(folder.Path());
    struct Case {
        const char* name;
        const char* dllPath;
        const char* key;  // null: the variable is unset
        const char* error;
    };
    // Each case breaks one input and leaves the others good: no key, a key of 15 bytes, then a
    // valid key with no assembly to read.
    const Case cases[] = {
        {"no key", "plain.dll", nullptr, "ROVANE_HOTFIX_KEY"},
        {"short key", "plain.dll", "0123456789abcde", "AES key must be 16, 24 or 32 bytes"},
        {"no assembly", "missing.dll", "0123456789abcdef", "cannot read missing.dll"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        DLLMgr::DllPath = c.dllPath;
        if (c.key) {
            setenv(DLLMgr::KEY_VARIABLE, c.key, 1);
        } else {
            unsetenv(DLLMgr::KEY_VARIABLE);
        }
        base::CapturedLog log;
        EXPECT_FALSE(DLLMgr::MakeBytes());
        auto errors = log.Lines(base::LogLevel::Error);
        ASSERT_EQ(errors.size(), 1u);
        EXPECT_NE(errors[0].find(c.error), std::string::npos) << errors[0];
        EXPECT_TRUE(log.Lines(base::LogLevel::Info).empty());
        // The folder is shared by the cases, so a file written by an earlier one would also be
        // noticed here.
        EXPECT_FALSE(base::FileExists(std::string(DLLMgr::ENCRYPTED_PATH)));
    }
}

}  // namespace

}  // namespace rovane::script
