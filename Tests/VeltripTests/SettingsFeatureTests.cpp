#include "AppJobsTest.h"

#include "Veltrip/Settings/SettingsFeature.h"
#include "Veltrip/Settings/SupportReport.h"
#include "Veltrip/Tray/TrayFeature.h"

#include "VeltripCore/Support/SupportCopiedBox.h"

namespace veltrip {
namespace {

class SettingsFeatureTest : public testing::AppJobsTest {};

TEST_F(SettingsFeatureTest, TheTraysSupportItemCopiesTheMessageAndOpensTheMailProgram) {
    workspace_.linkHandlerName = "Fake Mail";
    alerts_.willAnswer(0);
    delegate().tray().perform(AppAction::contactSupport);

    const auto info = SupportReport::versionInfo();
    const std::string body =
        SupportCopiedBox::supportBody(info.version, info.build, info.osName, info.osVersion);
    EXPECT_EQ(pasteboard_.string(), body);
    ASSERT_EQ(alerts_.shown().size(), 1u);
    EXPECT_EQ(alerts_.shown()[0].messageText, "Your message is copied");
    EXPECT_EQ(alerts_.shown()[0].sheetWindow, std::nullopt);
    EXPECT_EQ(workspace_.openedURLs(), std::vector<std::string>{*SupportCopiedBox::mailtoURL(
                                           SupportCopiedBox::supportSubject(info.version), body)});
}

} // namespace
} // namespace veltrip
