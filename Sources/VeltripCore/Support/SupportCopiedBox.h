#pragma once

#include "VeltripCore/Support/SupportDiagnostics.h"

#include <optional>
#include <string>
#include <string_view>

// The texts of a support message or bug report: subjects, bodies, the diagnostics block, the alert
// that says the text was copied, and the mail link that carries it. Pure.
namespace veltrip::SupportCopiedBox {

// Where support mail goes; every text that names the address uses this one.
inline constexpr std::string_view email = "support@olvane.com";

// The processor architecture of this build, as the system names it.
std::string_view architecture();

// The second alert's text, when the mail program did not open.
const std::string& mailAppDidNotOpenText();

// "Your report is copied" or "Your message is copied".
std::string title(bool isReport);
// The copied alert's text; `mailApp` is the display name of the program that would open the link.
std::string text(bool isReport, bool withDetails, const std::optional<std::string>& mailApp);

std::string supportSubject(std::string_view appVersion);
// The question, three empty lines for the answer, then one line naming the app and the system.
std::string supportBody(std::string_view appVersion, std::string_view build, std::string_view osName,
                        std::string_view osVersion);
std::string bugReportSubject(std::string_view appVersion);
// Two questions, each with room for the answer, then the diagnostics block.
std::string bugReportBody(const Diagnostics& diagnostics);
// Eight lines, the last without a line break.
std::string diagnosticsBlock(const Diagnostics& diagnostics);

// The words the diagnostics block uses for each reading.
std::string_view label(FinderSyncExtensionStatus status);
std::string_view label(FullDiskAccessStatus status);
std::string_view label(AutomationPermissionStatus status);
std::string_view label(LaunchAtLoginStatus status);

// "mailto:" + the address + "?subject=…&body=…", subject and body percent-encoded as UTF-8 so that
// every character outside the query's safe set, and & = + ? # among them, arrives as it was written.
// None when a text is not valid UTF-8.
std::optional<std::string> mailtoURL(std::string_view subject, std::string_view body);

} // namespace veltrip::SupportCopiedBox
