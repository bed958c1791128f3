/*
 * Checks the prompt that puts a support message on the clipboard and then tells the user so in an
 * alert, offering to open a mail link when there is one and an app to take it. The fixture swaps
 * the alert, the workspace and the main queue for scripted ones, while the clipboard is the real
 * Qt one. A test first queues the button answers, then calls the prompt, then reads what the alert
 * said, which links were opened and what the clipboard holds. The last two tests cover the bug
 * report built on that prompt and the version facts it carries.
 */
#include "GuiTest.h"
#include "ProgramPaths.h"
#include "RecordingWorkspace.h"
#include "ScriptedAlertPresenter.h"
#include "ScriptedFolderChooser.h"
#include "TempHome.h"

#include "Veltrip/Settings/SupportMailPrompt.h"
#include "Veltrip/Settings/SupportReport.h"

#include "VeltripCore/Foundation/OsRelease.h"
#include "VeltripCore/Support/SupportCopiedBox.h"
#include "VeltripDesktop/QtPasteboard.h"
#include "VeltripPlatform/ManualScheduler.h"
#include "VeltripPlatform/PumpedMainQueue.h"

#include <QDialog>
#include <QWidget>

#include <regex>

namespace veltrip {
namespace {

// The link's body is "b" while the clipboard text is "the body", so a check on one cannot pass by
// reading the other.
constexpr const char* link = "mailto:support@olvane.com?subject=s&body=b";

class SupportMailPromptTest : public testing::GuiTest {
protected:
    // The one isReport value fills two parameters of the prompt, so the tests that come through
    // here vary both together.
    void present(std::optional<std::string> url, bool isReport, QWidget* window = nullptr) {
        SupportMailPrompt::present(services_, url, "the body", isReport, isReport, window);
    }

    // Needs an alert to have been shown first, as back() on an empty list is undefined.
    const Alert& lastAlert() const { return alerts_.shown().back(); }

    PumpedMainQueue mainQueue_;
    ManualScheduler scheduler_;
    testing::ScriptedAlertPresenter alerts_;
    testing::ScriptedFolderChooser folders_;
    testing::RecordingWorkspace workspace_;
    QtPasteboard pasteboard_;
    // Built from the six members above it, and members are initialised in declaration order, so it
    // has to stay last.
    AppServices services_{mainQueue_, scheduler_, alerts_, folders_, workspace_, pasteboard_};
};

TEST_F(SupportMailPromptTest, WithAMailAppOpenInComesFirstAndEscapeAnswersDone) {
    workspace_.linkHandlerName = "Fake Mail";
    // Answers are button indexes, here 0 for "Open in Fake Mail". They are queued before the call
    // because the alert is already shown and answered when present returns.
    alerts_.willAnswer(0);
    present(link, true);
    ASSERT_EQ(alerts_.shown().size(), 1u);
    EXPECT_EQ(lastAlert().messageText, "Your report is copied");
    EXPECT_EQ(lastAlert().informativeText, SupportCopiedBox::text(true, true, "Fake Mail"));
    EXPECT_EQ(lastAlert().buttons, (std::vector<std::string>{"Open in Fake Mail", "Done"}));
    EXPECT_EQ(lastAlert().defaultButton, 0u);
    // Escape stands for index 1, Done, so dismissing the alert does not start the mail app.
    EXPECT_EQ(lastAlert().escapeButton, 1u);
    EXPECT_EQ(workspace_.openedURLs(), std::vector<std::string>{link});
    EXPECT_EQ(pasteboard_.string(), "the body");
}

// Copying succeeded: the alert tells, it does not warn.
TEST_F(SupportMailPromptTest, TheCopiedAlertIsInformational) {
    for (const bool isReport : {true, false}) {
        alerts_.willAnswer(0);
        // Without a link the alert has Done alone, so answer 0 means Done for both kinds of
        // message.
        present(std::nullopt, isReport);
        EXPECT_EQ(lastAlert().messageText, SupportCopiedBox::title(isReport));
        EXPECT_EQ(lastAlert().style, Alert::Style::informational) << lastAlert().messageText;
    }
}

TEST_F(SupportMailPromptTest, DoneLeavesTheBodyOnTheClipboardAndOpensNothing) {
    workspace_.linkHandlerName = "Fake Mail";
    // With two buttons index 1 is Done.
    alerts_.willAnswer(1);
    present(link, false);
    EXPECT_TRUE(workspace_.openedURLs().empty());
    EXPECT_EQ(pasteboard_.string(), "the body");
    // One alert in all: declining the mail app must not bring the alert about a mail app that
    // failed.
    EXPECT_EQ(alerts_.shown().size(), 1u);
}

TEST_F(SupportMailPromptTest, WithoutAMailAppOnlyDoneAnsweredByReturn) {
    // No handler, and a link that could not be made even with one.
    for (const auto& [handler, url] :
         std::vector<std::pair<std::optional<std::string>, std::optional<std::string>>>{
             {std::nullopt, link}, {"Fake Mail", std::nullopt}}) {
        // Each pass takes away one of the two things the Open button needs, and either loss leaves
        // Done alone.
        workspace_.linkHandlerName = handler;
        alerts_.willAnswer(0);
        present(url, false);
        EXPECT_EQ(lastAlert().messageText, "Your message is copied");
        EXPECT_EQ(lastAlert().informativeText,
                  "Veltrip copied your message.  Paste it into an email to support@olvane.com.");
        EXPECT_EQ(lastAlert().buttons, std::vector<std::string>{"Done"});
        EXPECT_EQ(lastAlert().defaultButton, 0u);
        // The single button is the default, answered by Return, and no separate Escape button is
        // named.
        EXPECT_EQ(lastAlert().escapeButton, std::nullopt);
    }
    EXPECT_TRUE(workspace_.openedURLs().empty());
}

TEST_F(SupportMailPromptTest, AMailAppThatDoesNotOpenBringsTheSecondAlert) {
    workspace_.linkHandlerName = "Fake Mail";
    // The handler's name is still known, so the first alert does offer to open the link; the
    // refusal shows up when the link is opened.
    workspace_.refuseLinks = true;
    // Two answers, used in order: the first picks Open in the copied alert, the second presses OK
    // in the alert about the failure.
    alerts_.willAnswer(0);
    alerts_.willAnswer(0);
    present(link, true);
    ASSERT_EQ(alerts_.shown().size(), 2u);
    EXPECT_EQ(lastAlert().messageText, "The mail app did not open");
    EXPECT_EQ(lastAlert().informativeText,
              "Your message is still copied.  Paste it into an email to support@olvane.com.");
    EXPECT_EQ(lastAlert().buttons, std::vector<std::string>{"OK"});
    EXPECT_EQ(lastAlert().sheetWindow, std::nullopt);
    // The second alert says the message is still copied, so a failed open must leave the clipboard
    // alone.
    EXPECT_EQ(pasteboard_.string(), "the body");
}

TEST_F(SupportMailPromptTest, ASheetOnlyOnAShownWindowWithoutOne) {
    QWidget window;
    window.show();
    alerts_.willAnswer(0);
    present(link, false, &window);
    EXPECT_EQ(lastAlert().sheetWindow, static_cast<std::uintptr_t>(window.winId()));

    // A visible window-modal child dialog counts as a sheet. The window can carry one at a time,
    // so the alert then comes up on its own.
    QDialog otherSheet(&window);
    otherSheet.setWindowModality(Qt::WindowModal);
    otherSheet.show();
    EXPECT_TRUE(SupportMailPrompt::hasSheet(&window));
    alerts_.willAnswer(0);
    present(link, false, &window);
    EXPECT_EQ(lastAlert().sheetWindow, std::nullopt);

    // The dialog is hidden as well, so the hidden window is the one reason left for not using a
    // sheet.
    otherSheet.hide();
    window.hide();
    alerts_.willAnswer(0);
    present(link, false, &window);
    EXPECT_EQ(lastAlert().sheetWindow, std::nullopt);

    alerts_.willAnswer(0);
    present(link, false, nullptr);
    EXPECT_EQ(lastAlert().sheetWindow, std::nullopt);
}

TEST_F(SupportMailPromptTest, TheBugReportCarriesLiveDiagnosticsOfThisSystem) {
    workspace_.linkHandlerName = "Fake Mail";
    alerts_.willAnswer(0);
    // The values differ on purpose: requiresApproval is what must come out as "needs approval" in
    // the body below.
    const SetupHealthRawStatus status{FinderSyncExtensionStatus::enabled, false,
                                      FullDiskAccessStatus::granted, AutomationPermissionStatus::granted,
                                      LaunchAtLoginStatus::requiresApproval};
    SupportReport::reportBug(services_, status, nullptr);

    const auto info = SupportReport::versionInfo();
    const std::string body = *pasteboard_.string();
    // The expected body is rebuilt from the same status and version facts, so any value lost or
    // swapped on the way to the clipboard shows here.
    EXPECT_EQ(body, SupportCopiedBox::bugReportBody({info.version, info.build, "Direct", info.osName,
                                                     info.osVersion,
                                                     std::string(SupportCopiedBox::architecture()), status}));
    EXPECT_NE(body.find("\nLaunch at login: needs approval"), std::string::npos);
    EXPECT_EQ(body.find("macOS"), std::string::npos);
    // The opened link must carry the same body as the clipboard, with the version in its subject.
    EXPECT_EQ(workspace_.openedURLs(), std::vector<std::string>{*SupportCopiedBox::mailtoURL(
                                           "Veltrip bug report (v" + info.version + ")", body)});
    EXPECT_EQ(lastAlert().messageText, "Your report is copied");
}

TEST_F(SupportMailPromptTest, VersionInfoIsTheBuildsAndTheRunningSystems) {
    const auto info = SupportReport::versionInfo();
    // The project's version, as CMake numbers it.
    EXPECT_TRUE(std::regex_match(info.version, std::regex("[0-9]+(\\.[0-9]+)*"))) << info.version;
    EXPECT_FALSE(info.build.empty());
    // Built from a checkout with no build number given: the commit, never "unknown".
    const auto head =
        testing::runProcess({"git", "-C", VELTRIP_SOURCE_DIR, "rev-parse", "--short=12", "HEAD"});
    // Git fails where there is no checkout or no git at all, and then there is no commit to
    // compare with.
    if (head.exitCode == 0) {
        // Git ends its output with a newline and may print more than twelve digits to keep the
        // hash unique, so the first twelve are compared, and the build may carry more after them.
        EXPECT_TRUE(info.build.starts_with(head.output.substr(0, 12))) << info.build << " vs " << head.output;
    }
    const std::string system = OsRelease::systemText();
    // Both keys are optional in os-release, and some rolling distributions give no VERSION_ID,
    // hence the same fallbacks as expected values.
    EXPECT_EQ(info.osName, OsRelease::value(system, "NAME").value_or("Linux"));
    EXPECT_EQ(info.osVersion, OsRelease::value(system, "VERSION_ID").value_or("unknown"));
}

} // namespace
} // namespace veltrip
