/*
 * Checks that debug symbols are accepted only with the assembly they belong to. SetUp reads a
 * matching pair of files, and the tests load the assembly with either those symbols or a spoiled
 * copy. A rejected symbol file must fail the whole load, leaving the domain without the assembly.
 */
#include "script/runtime/symbol_file.h"

#include <gtest/gtest.h>

#include <cstring>

#include "script/runtime/domain.h"
#include "script/runtime/script_exception.h"
#include "tests/support/script_runtime_fixture.h"

namespace rovane::script {

namespace {

class SymbolFileTest : public ::testing::Test {
  protected:
    void SetUp() override {
        rovane::test_support::StartScriptRuntime();
        assembly = rovane::test_support::ReadManaged("ScriptFixtures.dll");
        symbols = rovane::test_support::ReadManaged("ScriptFixtures.dll.mdb");
        // An empty file would make the edits at fixed offsets below run outside the string, so the
        // test stops here.
        ASSERT_FALSE(assembly.empty());
        ASSERT_FALSE(symbols.empty());
    }

    std::string assembly;
    std::string symbols;
};

TEST_F(SymbolFileTest, AcceptsTheSymbolsOfTheSameAssembly) {
    auto domain = script::Domain::Create();
    EXPECT_NO_THROW(domain->LoadAssembly(assembly, symbols));
    EXPECT_EQ(domain->Assemblies().size(), 1u);
}

TEST_F(SymbolFileTest, RejectsWhatIsNotASymbolFileOfThisAssembly) {
    std::string wrongVersion = symbols;
    wrongVersion[8] = 49;
    std::string otherModule = symbols;
    // XOR with a nonzero value changes this byte whatever it held before.
    otherModule[20] ^= 0x5a;
    std::string badTable = symbols;
    int32_t huge = 0x7fffff00;
    // Overwrites the four bytes at offset 32 + 4 * 10 = 72 with 2147483392, which is still
    // positive as an int32_t but far past the end of the file.
    std::memcpy(&badTable[32 + 4 * 10], &huge, sizeof huge);  // method table offset
    struct Case {
        const char* what;
        std::string bytes;
    };
    const Case cases[] = {
        {"empty", ""},
        {"text", std::string(200, 'a')},
        {"truncated", symbols.substr(0, symbols.size() - 7)},
        {"padded", symbols + std::string(16, '\0')},
        {"wrong version", wrongVersion},
        {"another module id", otherModule},
        {"table outside the file", badTable},
        {"symbols of another assembly", rovane::test_support::ReadManaged("Rovane.Engine.dll.mdb")},
    };
    for (const Case& c : cases) {
        // A new domain for each case keeps the emptiness check below independent of earlier cases.
        auto domain = script::Domain::Create();
        try {
            domain->LoadAssembly(assembly, c.bytes);
            // Records the failure without leaving the loop, so the remaining cases still run.
            ADD_FAILURE() << c.what << " was accepted";
        } catch (const script::ScriptException& error) {
            EXPECT_EQ(error.TypeName(), "System.BadImageFormatException") << c.what;
            EXPECT_NE(std::string(error.what()).find("The symbol file cannot be used"), std::string::npos)
                << c.what;
        }
        EXPECT_TRUE(domain->Assemblies().empty()) << c.what;
    }
}

}  // namespace

}  // namespace rovane::script
