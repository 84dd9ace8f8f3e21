// The assembly key file as `build`, `run` and `encrypt` read it: a file that
// is no key file (a folder, a file that is missing, one that cannot be read)
// ends the command with one line that names the file and says why, exit 1.
#include <gtest/gtest.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "base/files.h"
#include "tests/support/command_runner.h"

namespace rovane::app {

namespace {

namespace fs = std::filesystem;
using rovane::test_support::CommandResult;
using rovane::test_support::RunRovane;
using rovane::test_support::RunSettings;

class KeyFileTest : public ::testing::Test {
  public:
    void SetUp() override {
        ASSERT_TRUE(base::FileExists(rovane::test_support::RovaneBinary()))
            << "build the rovane target first";
        settings.folder = folder.Path();
        settings.environment = {{"ROVANE_HOTFIX_KEY", std::nullopt}};
        settings.timeout = std::chrono::seconds(120);
        ASSERT_EQ(RunRovane({"new", "game"}, settings).exitCode, 0);
        base::WriteFileAtomic(folder / "plain.dll", "not really an assembly");
    }

    // A socket in the folder: a name that no one, root included, can open as a file.
    void MakeSocket(const std::string& name) {
        const std::string path = folder / name;
        sockaddr_un address{};
        address.sun_family = AF_UNIX;
        ASSERT_LT(path.size(), sizeof address.sun_path);
        std::memcpy(address.sun_path, path.c_str(), path.size() + 1);
        const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
        ASSERT_GE(fd, 0);
        ASSERT_EQ(::bind(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address), 0)
            << std::strerror(errno);
        ::close(fd);
    }

    base::TemporaryFolder folder{"rovane-key-file-test"};
    RunSettings settings;
};

TEST_F(KeyFileTest, AKeyFileThatIsNoFileEndsEveryVerbWithOneLine) {
    fs::create_directories(folder / "keys");
    MakeSocket("socket.key");
    struct Source {
        const char* file;
        const char* why;
    };
    const Source sources[] = {
        {"keys", "is a folder, not a key file"},
        {"missing.key", "does not exist"},
        {"socket.key", "cannot be read"},
    };
    struct Verb {
        const char* name;
        std::vector<std::string> arguments;  // --key-file F follows
    };
    const Verb verbs[] = {
        {"build", {"build", "game", "--version", "1", "--out", "server"}},
        {"run", {"run", "--data", "device", "--ui", "headless", "--seconds", "5"}},
        {"encrypt", {"encrypt", "plain.dll", "out.bytes"}},
    };
    for (const Verb& verb : verbs) {
        for (const Source& source : sources) {
            SCOPED_TRACE(std::string(verb.name) + " with " + source.file);
            std::vector<std::string> arguments = verb.arguments;
            arguments.insert(arguments.end(), {"--key-file", source.file});
            CommandResult result = RunRovane(arguments, settings);
            EXPECT_EQ(result.exitCode, 1) << result.out << result.err;
            EXPECT_EQ(std::count(result.err.begin(), result.err.end(), '\n'), 1) << result.err;
            EXPECT_NE(result.err.find(std::string("the key file ") + source.file + " " + source.why),
                      std::string::npos)
                << result.err;
            EXPECT_FALSE(fs::exists(folder / "server")) << "nothing is published";
            EXPECT_FALSE(fs::exists(folder / "out.bytes")) << "nothing is written";
        }
    }
}

}  // namespace

}  // namespace rovane::app
