// Runs the built `rovane encrypt` as a user would and checks its output with the
// openssl command line.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "base/files.h"

namespace rovane::app {

namespace {

const std::string ROVANE = std::string(ROVANE_BINARY_DIR) + "/rovane";

struct Outcome {
    int exitCode;
    std::string output;  // standard output and standard error together
};

// Runs the command through the shell and reads the pipe to its end before pclose, so a command
// with much output can't block on a full pipe. An exit code of -1 means that the pipe could not be
// opened or the shell did not exit normally, so it never matches an expected 0, 1 or 2.
Outcome RunShell(const std::string& command) {
    std::FILE* pipe = popen((command + " 2>&1").c_str(), "r");
    if (!pipe) return {-1, ""};
    std::string output;
    char buffer[512];
    while (size_t n = std::fread(buffer, 1, sizeof buffer, pipe)) output.append(buffer, n);
    int status = pclose(pipe);
    return {WIFEXITED(status) ? WEXITSTATUS(status) : -1, output};
}

// Keeps spaces and shell characters in a path literal. The path itself must hold no single quote,
// as that would end the quoting.
std::string Quote(const std::string& path) {
    return "'" + path + "'";
}

class EncryptCommandTest : public ::testing::Test {
  protected:
    void SetUp() override {
        ASSERT_TRUE(base::FileExists(ROVANE)) << "build the rovane target first";
        _assembly.assign(3000, '\0');
        // 7 and 256 share no factor, so the first 256 bytes take every byte value once, zero and
        // those above 127 included. The length matters too: 3000 is 187 blocks of 16 plus 8 bytes,
        // so the last block needs padding.
        for (size_t i = 0; i < _assembly.size(); ++i) _assembly[i] = static_cast<char>((i * 7) % 256);
        base::WriteFileAtomic(_folder / "in.dll", _assembly);
    }
    base::TemporaryFolder _folder{"encrypt"};
    std::string _assembly;
};

TEST_F(EncryptCommandTest, OutputDecryptsWithOpenSslToTheOriginal) {
    const std::string key = "0123456789abcdef";
    // The file holds 17 bytes, the key 16. Decrypting with the 16 alone works only if the line end
    // is not taken as part of the key.
    base::WriteFileAtomic(_folder / "key", key + "\n");
    auto run =
        RunShell("env -u ROVANE_HOTFIX_KEY " + ROVANE + " encrypt --key-file " + Quote(_folder / "key") +
                 " " + Quote(_folder / "in.dll") + " " + Quote(_folder / "out.bytes"));
    ASSERT_EQ(run.exitCode, 0) << run.output;
    EXPECT_EQ(run.output, "");
    // -K takes the key's ASCII bytes in hex: '0' is 30, 'a' is 61. openssl also checks and strips
    // the padding here, so a wrong padding fails the command or the comparison below.
    auto decrypt = RunShell("openssl enc -d -aes-128-ecb -K 30313233343536373839616263646566 -in " +
                            Quote(_folder / "out.bytes") + " -out " + Quote(_folder / "back.dll"));
    ASSERT_EQ(decrypt.exitCode, 0) << decrypt.output;
    EXPECT_EQ(base::ReadFile(_folder / "back.dll"), _assembly);
}

TEST_F(EncryptCommandTest, KeyFromTheEnvironmentWhenNoKeyFileIsGiven) {
    const std::string key = "0123456789abcdefGHIJKLMN";  // AES-192
    // Without --key-file the variable is the only source of the key; its 24 characters must select
    // AES-192, which the decryption below relies on.
    auto run = RunShell("env ROVANE_HOTFIX_KEY=" + key + " " + ROVANE + " encrypt " +
                        Quote(_folder / "in.dll") + " " + Quote(_folder / "out.bytes"));
    ASSERT_EQ(run.exitCode, 0) << run.output;
    auto decrypt =
        RunShell("openssl enc -d -aes-192-ecb -K 303132333435363738396162636465664748494a4b4c4d4e -in " +
                 Quote(_folder / "out.bytes") + " -out " + Quote(_folder / "back.dll"));
    ASSERT_EQ(decrypt.exitCode, 0) << decrypt.output;
    EXPECT_EQ(base::ReadFile(_folder / "back.dll"), _assembly);
}

TEST_F(EncryptCommandTest, FailuresAndUsageErrorsExitWithOneLineAndNeverShowTheKey) {
    // 15 bytes, one short of an AES-128 key. With the line end written below the file has 16, so a
    // reader that counted the line end would accept it and this case would fail.
    const std::string shortKey = "secret-but-15by";
    base::WriteFileAtomic(_folder / "short", shortKey + "\n");
    base::WriteFileAtomic(_folder / "good", "0123456789abcdef");
    std::string in = Quote(_folder / "in.dll");
    std::string out = Quote(_folder / "out.bytes");
    struct Case {
        const char* name;
        std::string arguments;
        int exitCode;
    };
    // Exit 1 stands for a command that was well formed but failed, exit 2 for wrong usage. The
    // cases with the good key get past the key check, so that the input, the output or the
    // arguments are what fails.
    const Case cases[] = {
        {"short key", "--key-file " + Quote(_folder / "short") + " " + in + " " + out, 1},
        {"missing key file", "--key-file " + Quote(_folder / "absent") + " " + in + " " + out, 1},
        {"missing input",
         "--key-file " + Quote(_folder / "good") + " " + Quote(_folder / "absent") + " " + out, 1},
        {"unwritable output",
         "--key-file " + Quote(_folder / "good") + " " + in + " " + Quote(_folder / "no/out"), 1},
        {"no key at all", in + " " + out, 2},
        {"key on the command line", "--key " + shortKey + " " + in + " " + out, 2},
        {"missing output", "--key-file " + Quote(_folder / "good") + " " + in, 2},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto run = RunShell("env -u ROVANE_HOTFIX_KEY " + ROVANE + " encrypt " + c.arguments);
        EXPECT_EQ(run.exitCode, c.exitCode) << run.output;
        if (c.exitCode == 1) {
            EXPECT_EQ(std::count(run.output.begin(), run.output.end(), '\n'), 1) << run.output;
            EXPECT_EQ(run.output.find(shortKey), std::string::npos) << run.output;
        }
        // The cases share one output path, so a file left by one of them would also fail those
        // after it.
        EXPECT_FALSE(base::FileExists(_folder / "out.bytes"));
    }
}

}  // namespace

}  // namespace rovane::app
