// The window view's loader: a folder without the module, or with a file of
// that name that is not a loadable module, is refused with a reason that
// names the file (the command line's runs with the module are in
// tests/app/window_view_test.cpp).
#include "engine/ui/window_view.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>

#include "base/files.h"

namespace rovane::engine {

namespace {

struct BadModuleCase {
    const char* name;
    const char* contents;  // nullptr: no file at all
};

class WindowViewLoaderTest : public testing::TestWithParam<BadModuleCase> {};

TEST_P(WindowViewLoaderTest, RefusesWithTheModulesPath) {
    base::TemporaryFolder folder{"rovane-window-view"};
    const std::string path = folder / engine::WINDOW_VIEW_MODULE;
    if (GetParam().contents != nullptr) base::WriteFileAtomic(path, GetParam().contents);
    try {
        engine::OpenWindowView({}, folder.Path());
        FAIL() << "a view was opened";
    } catch (const engine::NoDisplayError& error) {
        FAIL() << "not a display problem: " << error.what();
    } catch (const std::runtime_error& error) {
        EXPECT_NE(std::string(error.what()).find(path), std::string::npos) << error.what();
    }
}

INSTANTIATE_TEST_SUITE_P(BadModules, WindowViewLoaderTest,
                         testing::Values(BadModuleCase{"Missing", nullptr},
                                         BadModuleCase{"NotASharedObject",
                                                       "these are not the module's bytes"}),
                         [](const testing::TestParamInfo<BadModuleCase>& info) { return info.param.name; });

}  // namespace

}  // namespace rovane::engine
