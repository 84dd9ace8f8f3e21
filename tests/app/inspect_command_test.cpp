#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "base/files.h"
#include "tests/support/command_runner.h"
#include "tests/support/data_file_fixture.h"

namespace {

using nlohmann::json;
using testing_support::PackedFile;
using testing_support::RunRovane;
using testing_support::WriteBytes;

class InspectCommandTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(base::FileExists(testing_support::RovaneBinary())) << "build the rovane target first";
        WriteBytes(_folder / "res", testing_support::DataFileImage({a, b}));
        WriteBytes(_folder / "ver", testing_support::VersionFileImage(1000, {a, b}));
    }
    json Inspect(const std::string& path) {
        auto result = RunRovane({"inspect", path});
        EXPECT_EQ(result.exitCode, 0) << result.err;
        return json::parse(result.out);
    }

    base::TemporaryFolder _folder;
    PackedFile a{"a.bundle", "aaaa"};
    PackedFile b{"sub/b.bundle", "bb"};
};

TEST_F(InspectCommandTest, VersionFile) {
    for (const auto& path : {_folder / "ver", _folder / "copy-of-ver"}) {
        WriteBytes(_folder / "copy-of-ver", testing_support::VersionFileImage(1000, {a, b}));
        json ver = Inspect(path);
        EXPECT_EQ(ver["kind"], "ver") << path;
        EXPECT_EQ(ver["version"], 1000);
        ASSERT_EQ(ver["records"].size(), 2u);
        EXPECT_EQ(ver["records"][1]["name"], "sub/b.bundle");
        EXPECT_EQ(ver["records"][1]["len"], 2);
        EXPECT_EQ(ver["records"][1]["hash"], testing_support::ReferenceHash("bb"));
    }
}

TEST_F(InspectCommandTest, DataFileWithOffsets) {
    for (const auto& path : {_folder / "res", _folder / "copy-of-res"}) {
        WriteBytes(_folder / "copy-of-res", testing_support::DataFileImage({a, b}));
        json res = Inspect(path);
        EXPECT_EQ(res["kind"], "res") << path;
        ASSERT_EQ(res["records"].size(), 2u);
        int64_t start = res["contentStart"];
        EXPECT_EQ(start, int64_t(testing_support::DataFileImage({a, b}).size()) - 6);
        EXPECT_EQ(res["records"][0]["offset"], start);
        EXPECT_EQ(res["records"][1]["offset"], start + 4);
        EXPECT_EQ(res["records"][1]["name"], "sub/b.bundle");
    }
}

TEST_F(InspectCommandTest, DamagedOrUnknownFilesFailWithOneLine) {
    std::string image = testing_support::DataFileImage({a, b});
    WriteBytes(_folder / "res", image.substr(0, image.size() - 1));
    WriteBytes(_folder / "notes.txt", "just text");
    for (const auto& path : {_folder / "res", _folder / "notes.txt", _folder / "missing"}) {
        auto result = RunRovane({"inspect", path});
        EXPECT_EQ(result.exitCode, 1) << path;
        EXPECT_EQ(std::count(result.err.begin(), result.err.end(), '\n'), 1) << result.err;
        EXPECT_EQ(result.out, "");
    }
    EXPECT_EQ(RunRovane({"inspect"}).exitCode, 2);
}

}  // namespace
