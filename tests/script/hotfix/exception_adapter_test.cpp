// Script exceptions crossing into native code through ExceptionAdapter.
#include "script/hotfix/exception_adapter.h"

#include <gtest/gtest.h>

#include "tests/script/hotfix/script_scene_fixture.h"

namespace rovane::script {

namespace {

using script::test::ScriptSceneTest;

// Tests throw from a script method and inspect what arrives in native code, or let the script log
// the exception and read the captured log.
class ExceptionAdapterTest : public ScriptSceneTest {
  protected:
    // What native code catches when the fixture method throws.
    template <typename Check>
    void Caught(const char* method, script::ValueList arguments, Check check) {
        // FAIL() ends only this helper, so a test goes on after a method that did not throw. An
        // exception of another type passes this handler and reaches the test body.
        try {
            Call("Fixtures.Failures", method, std::move(arguments));
            FAIL() << method << " did not throw";
        } catch (const ExceptionAdapter::Adaptor& adapted) {
            // The check runs inside the handler because the caught object is only sure to live
            // that long. Catching by reference keeps its dynamic type.
            check(adapted);
        }
    }
};

TEST_F(ExceptionAdapterTest, AScriptExceptionKeepsItsTextAndStackAndCallsTheScriptsOwnMembers) {
    // The argument "boom" comes back as "loud: boom", so the text is the one the script type
    // builds, not the raw argument.
    Caught("ThrowLoud", {std::string("boom")}, [](const ExceptionAdapter::Adaptor& error) {
        EXPECT_EQ(error.TypeName(), "Fixtures.LoudFailure");
        EXPECT_EQ(error.Message(), "loud: boom");
        EXPECT_NE(std::string(error.what()).find("loud: boom"), std::string::npos) << error.what();
        EXPECT_NE(std::string(error.what()).find("at Fixtures.Failures.ThrowLoud"), std::string::npos)
            << error.what();
        EXPECT_EQ(error.HelpLink(), "none");
        // The setter can be called through a const adaptor, and the read after it must give the
        // new value instead of "none".
        error.SetHelpLink("https://help/");
        EXPECT_EQ(error.HelpLink(), "https://help/");
        // Members the script type does not define itself give none.
        EXPECT_EQ(error.StackTrace(), std::nullopt);
        EXPECT_EQ(error.Source(), std::nullopt);
        EXPECT_EQ(error.InnerException(), std::nullopt);
        EXPECT_EQ(error.ILInstance().Type().FullName(), "Fixtures.LoudFailure");
    });
}

TEST_F(ExceptionAdapterTest, AScriptExceptionWithoutGetMessageGivesNoMessage) {
    Caught("ThrowQuiet", {}, [](const ExceptionAdapter::Adaptor& error) {
        EXPECT_EQ(error.Message(), std::nullopt);
        // The qualified call bypasses the adaptor's own Message and asks the base class, which
        // still has a text where the adaptor has none.
        EXPECT_EQ(error.script::ScriptException::Message(), "quiet");  // what the class library says
        EXPECT_NE(std::string(error.what()).find("Fixtures.QuietFailure: quiet"), std::string::npos)
            << error.what();
    });
}

// Caught in native code or logged by the script, an exception whose message
// cannot be read still shows its type and its stack, and says so.
TEST_F(ExceptionAdapterTest, AnExceptionWhoseMessageCannotBeReadKeepsItsTypeAndStack) {
    // In order: the type with a substitute for its message, the exception raised by reading that
    // message, and the stack frame of the method that threw.
    const std::vector<std::string> expected = {"Fixtures.UnreadableFailure: the message could not be read",
                                               "System.InvalidOperationException: no message today",
                                               "at Fixtures.Failures.ThrowUnreadable"};
    Caught("ThrowUnreadable", {}, [&](const ExceptionAdapter::Adaptor& error) {
        EXPECT_EQ(error.TypeName(), "Fixtures.UnreadableFailure");
        EXPECT_NE(error.script::ScriptException::Message().find("the message could not be read"),
                  std::string::npos);
        for (const std::string& text : expected) {
            EXPECT_NE(std::string(error.what()).find(text), std::string::npos) << text << "\n"
                                                                               << error.what();
        }
    });
    // The second route: the script logs the exception itself. One log entry must hold all three
    // texts, so the failed read neither splits nor replaces the report.
    Call("Fixtures.Failures", "ReportUnreadable");
    auto lines = log.Lines(base::LogLevel::Exception);
    ASSERT_EQ(lines.size(), 1u);
    for (const std::string& text : expected)
        EXPECT_NE(lines[0].find(text), std::string::npos) << text << "\n" << lines[0];
}

TEST_F(ExceptionAdapterTest, ExceptionsOfTheClassLibraryStayPlainScriptExceptions) {
    try {
        Call("Fixtures.Calls", "Throw");
        FAIL() << "no exception";
    } catch (const script::ScriptException& error) {
        // The pointer form of dynamic_cast gives null instead of throwing when the exception is
        // not an adaptor.
        EXPECT_EQ(dynamic_cast<const ExceptionAdapter::Adaptor*>(&error), nullptr);
        EXPECT_EQ(error.TypeName(), "System.InvalidOperationException");
    }
}

TEST_F(ExceptionAdapterTest, AScriptsLoggedExceptionIsWrittenAsTheEngineWritesCaughtOnes) {
    Call("Fixtures.Failures", "Report", {std::string("reported")});
    auto lines = log.Lines(base::LogLevel::Exception);
    ASSERT_EQ(lines.size(), 1u);
    // The line has the type name, a colon and the script's own message, so "reported" appears as
    // "loud: reported".
    EXPECT_NE(lines[0].find("Fixtures.LoudFailure: loud: reported"), std::string::npos) << lines[0];
}

}  // namespace

}  // namespace rovane::script
