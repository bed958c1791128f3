/*
 * Gathers the app's version and the system's name, composes the bug report or the support message
 * from them, and hands the text and a mail link to SupportMailPrompt, which does the talking to
 * the user.
 */
#include "Veltrip/Settings/SupportReport.h"

#include "Veltrip/Settings/SupportMailPrompt.h"

#include "VeltripCore/Foundation/OsRelease.h"
#include "VeltripCore/Support/SupportCopiedBox.h"

#include "VeltripBuildNumber.h"

namespace veltrip::SupportReport {

VersionInfo versionInfo() {
    const std::string system = OsRelease::systemText();
    // A key that is absent or has an empty value gets the fallback: without VERSION_ID the version
    // reads "unknown", without NAME the system reads "Linux".
    const auto field = [&system](std::string_view key, std::string fallback) {
        auto value = OsRelease::value(system, key);
        return value && !value->empty() ? *value : fallback;
    };
    return {VELTRIP_VERSION, VELTRIP_BUILD_NUMBER, field("NAME", "Linux"), field("VERSION_ID", "unknown")};
}

void reportBug(AppServices& services, const SetupHealthRawStatus& status, QWidget* window) {
    const VersionInfo info = versionInfo();
    const SupportCopiedBox::Diagnostics diagnostics{.appVersion = info.version,
                                                    .build = info.build,
                                                    .variant = "Direct",
                                                    .osName = info.osName,
                                                    .osVersion = info.osVersion,
                                                    .architecture =
                                                        std::string(SupportCopiedBox::architecture()),
                                                    .status = status};
    const std::string body = SupportCopiedBox::bugReportBody(diagnostics);
    // The link carries the same body as the clipboard. It may come back empty, and present then
    // offers the clipboard text alone.
    const auto link = SupportCopiedBox::mailtoURL(SupportCopiedBox::bugReportSubject(info.version), body);
    SupportMailPrompt::present(services, link, body, true, true, window);
}

// A null `window` is passed through and leads to an app-modal alert. Unlike the bug report, this
// takes no setup readings.
void contactSupport(AppServices& services, QWidget* window) {
    const VersionInfo info = versionInfo();
    const std::string body =
        SupportCopiedBox::supportBody(info.version, info.build, info.osName, info.osVersion);
    const auto link = SupportCopiedBox::mailtoURL(SupportCopiedBox::supportSubject(info.version), body);
    SupportMailPrompt::present(services, link, body, false, false, window);
}

} // namespace veltrip::SupportReport
