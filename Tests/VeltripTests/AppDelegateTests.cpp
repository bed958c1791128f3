// The delegate in this process: the command line of each drained command and its dispatch.
#include "AppProcess.h"
#include "QtTestApp.h"
#include "TempHome.h"

#include "Veltrip/AppDelegate.h"

#include "VeltripCore/Channel/CommandIO.h"
#include "VeltripCore/Channel/VTLog.h"

#include <gtest/gtest.h>

namespace veltrip {
namespace {

// Runs an AppDelegate inside the test process and judges it by the messages it leaves in the log.
// Commands reach it by two routes: queued through CommandIO and picked up by drain(), or handed
// straight to process(), which skips the queue and the RECV line. The fixture sets up the temp
// home before the Qt application and tears them down in reverse, so each test starts with its own
// queue and log.
class AppDelegateDrain : public testing::TempHome {
protected:
    void SetUp() override {
        TempHome::SetUp();
        application_ = std::make_unique<testing::QtTestApp>();
    }
    void TearDown() override {
        application_.reset();
        TempHome::TearDown();
    }

private:
    std::unique_ptr<testing::QtTestApp> application_;
};

TEST_F(AppDelegateDrain, WritesTheCommandLineBeforeTheHandlerLines) {
    struct Case {
        VTCommand command;
        std::string line;
        std::string handlerLine;
    };
    const std::vector<Case> cases{
        {VTCommand(VTCommand::Verb::openHere, {"/srv/a"}, "/srv", OpenAppKind::editor, std::nullopt,
                   std::nullopt, std::nullopt, "1", Date::fromUnix(10)),
         "RECV verb=openHere target=/srv kind=editor paths=[\"/srv/a\"]",
         "openHere: /srv/a is not an existing directory, ignored"},
        {VTCommand(VTCommand::Verb::openHere, {}, "/srv", OpenAppKind::terminal, std::nullopt, std::nullopt,
                   std::nullopt, "2", Date::fromUnix(20)),
         "RECV verb=openHere target=/srv kind=terminal paths=[]", "openHere: no folder in command, ignored"},
        {VTCommand(VTCommand::Verb::editTags, {"/a\\b", "/tab\there", "/bell\a"}, std::nullopt, std::nullopt,
                   std::nullopt, std::nullopt, std::nullopt, "3", Date::fromUnix(30)),
         "RECV verb=editTags target=- kind=- paths=[\"/a\\\\b\", \"/tab\\there\", \"/bell\\u{7}\"]",
         "editTags: editing tags on 3 item(s)"},
    };
    for (const auto& each : cases)
        EXPECT_TRUE(CommandIO::enqueueFromExtension(each.command).ok);

    AppDelegate delegate({});
    delegate.drain();

    const auto lines = testing::logMessages();
    // Two messages per command, six here. The assertion stops the test before the loop could index
    // past the end.
    ASSERT_EQ(lines.size(), 2 * cases.size());
    for (std::size_t i = 0; i < cases.size(); ++i) {
        EXPECT_EQ(lines[2 * i], cases[i].line);
        EXPECT_EQ(lines[2 * i + 1], cases[i].handlerLine);
    }
}

TEST_F(AppDelegateDrain, AnEmptyQueueLogsNothing) {
    AppDelegate delegate({});
    delegate.drain();
    // Stricter than an empty log: the drain must not even create the file.
    EXPECT_FALSE(exists(VTLog::logFilePath()));
}

TEST_F(AppDelegateDrain, PingIsTheVerbWithoutAHandler) {
    AppDelegate delegate({});
    delegate.process(VTCommand(VTCommand::Verb::ping, {}, std::nullopt, std::nullopt, std::nullopt,
                               std::nullopt, std::nullopt, "P", Date::fromUnix(1)));
    EXPECT_EQ(testing::logMessages(),
              std::vector<std::string>{"drain: unhandled verb=ping, no-op (slice not landed)"});
}

TEST_F(AppDelegateDrain, EveryVerbButPingHasARowInTheVerbTable) {
    AppDelegate delegate({});
    // The cast relies on the verbs being numbered from 0 to verbCount - 1 without gaps.
    for (int i = 0; i < VTCommand::verbCount; ++i) {
        const auto verb = static_cast<VTCommand::Verb>(i);
        EXPECT_EQ(delegate.handles(verb), verb != VTCommand::Verb::ping) << toString(verb);
    }
}

TEST_F(AppDelegateDrain, AReopenShowsSetupHealthOnlyWhenNoWindowIsVisible) {
    AppDelegate delegate({});
    EXPECT_TRUE(delegate.applicationShouldHandleReopen(true));
    // Both calls return true, so only the log tells whether a window was shown.
    EXPECT_TRUE(testing::logMessages().empty());
    EXPECT_TRUE(delegate.applicationShouldHandleReopen(false));
    EXPECT_EQ(testing::logMessages(),
              (std::vector<std::string>{"setup health: window shown", "setup health: show requested"}));
}

} // namespace
} // namespace veltrip
