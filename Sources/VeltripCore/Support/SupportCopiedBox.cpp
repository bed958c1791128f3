/*
 * Builds the texts for contacting support: subjects, bodies, alert wording and the mail link that
 * carries a message. A bug report body ends with `diagnosticsBlock`, which turns the readings in a
 * `Diagnostics` value into words through the `label` overloads. `mailtoURL` takes a finished
 * subject and body and encodes both before joining them. The system is not queried here: the
 * caller supplies the readings, and `architecture` is settled when the program is compiled.
 */
#include "VeltripCore/Support/SupportCopiedBox.h"

#include "VeltripCore/Foundation/Text.h"

namespace veltrip::SupportCopiedBox {

namespace {

// The characters a URL query may hold as they are, less the ones that would split the query into
// other fields (& =), read as a blank (+), start another query (?) or end it (#).
bool keptAsIs(unsigned char c) {
    // Plain ASCII ranges are used because `isalnum` depends on the locale and could accept bytes
    // above 0x7F.
    if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9'))
        return true;
    // Bytes of 0x80 and above match neither test, so every byte of a multi-byte character gets
    // escaped.
    return std::string_view("-._~!$'()*,;:@/").find(static_cast<char>(c)) != std::string_view::npos;
}

// Works byte by byte on the UTF-8 form, so "é" (C3 A9) becomes "%C3%A9". The validity check comes
// first, so no partly encoded text is returned.
std::optional<std::string> percentEncoded(std::string_view text) {
    if (!Text::isValidUTF8(text))
        return std::nullopt;
    constexpr std::string_view hex = "0123456789ABCDEF";
    std::string encoded;
    // Each byte becomes at most three characters, so the string does not have to grow during the
    // loop.
    encoded.reserve(text.size() * 3);
    for (const char byte : text) {
        // `char` may be signed. Without this cast a byte such as 0xC3 could be negative, and the
        // shift below would give an index outside `hex`.
        const auto c = static_cast<unsigned char>(byte);
        if (keptAsIs(c)) {
            encoded += byte;
            continue;
        }
        encoded += '%';
        // High half first, then low: "&" is 0x26, which gives "2" and "6", hence "%26".
        encoded += hex[c >> 4];
        encoded += hex[c & 0xF];
    }
    return encoded;
}

} // namespace

// Describes the target of the build, not the machine: a 32-bit x86 build on a 64-bit system still
// answers "i386".
std::string_view architecture() {
#if defined(__x86_64__)
    return "x86_64";
#elif defined(__aarch64__)
    return "aarch64";
#elif defined(__i386__)
    return "i386";
#elif defined(__arm__)
    return "arm";
#elif defined(__riscv) && __riscv_xlen == 64
    // `__riscv` is defined for 32-bit targets too, so the register width has to be checked as
    // well.
    return "riscv64";
#elif defined(__powerpc64__) && __BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__
    // `__powerpc64__` covers both byte orders; a big-endian build falls through to "unknown".
    return "ppc64le";
#elif defined(__s390x__)
    return "s390x";
#else
    return "unknown";
#endif
}

const std::string& mailAppDidNotOpenText() {
    // Built on the first call and kept until the program exits, so the returned reference stays
    // valid for callers.
    static const std::string text =
        "Your message is still copied.  Paste it into an email to " + std::string(email) + ".";
    return text;
}

std::string title(bool isReport) {
    return isReport ? "Your report is copied" : "Your message is copied";
}

std::string text(bool isReport, bool withDetails, const std::optional<std::string>& mailApp) {
    // Both endings of this sentence bring their own full stop, and so do both endings of the next.
    // Without details or a mail program, a report gives "Veltrip copied your report." followed by
    // the plain paste sentence.
    std::string copied = std::string("Veltrip copied your ") + (isReport ? "report" : "message") +
                         (withDetails ? ", with this computer's details." : ".");
    std::string where = "Paste it into an email to " + std::string(email);
    where += mailApp ? ", or open it as a ready email in " + *mailApp + "." : ".";
    return copied + "  " + where;
}

std::string supportSubject(std::string_view appVersion) {
    return "Veltrip support (v" + std::string(appVersion) + ")";
}

std::string supportBody(std::string_view appVersion, std::string_view build, std::string_view osName,
                        std::string_view osVersion) {
    return "How can I help?\n\n\n\nVeltrip " + std::string(appVersion) + " (build " + std::string(build) +
           "), " + std::string(osName) + " " + std::string(osVersion);
}

std::string bugReportSubject(std::string_view appVersion) {
    return "Veltrip bug report (v" + std::string(appVersion) + ")";
}

std::string bugReportBody(const Diagnostics& diagnostics) {
    // The block goes last and has no final line break, so the body ends with its launch-at-login
    // line.
    return "What happened, and what did you expect instead?\n\n\n"
           "Steps to reproduce (if you know them):\n\n\n" +
           diagnosticsBlock(diagnostics);
}

std::string diagnosticsBlock(const Diagnostics& d) {
    const SetupHealthRawStatus& status = d.status;
    std::string block = "--- Diagnostics (please keep this) ---\n";
    block += "Veltrip " + d.appVersion + " (build " + d.build + ", " + d.variant + ")\n";
    block += d.osName + " " + d.osVersion + " (" + d.architecture + ")\n";
    // The name is used only when the file manager is known; otherwise the line says "unknown" and
    // does not print whatever `name` holds.
    block += "File manager: " + (status.fileManager.isKnown() ? status.fileManager.name : "unknown") + "\n";
    block += "File manager menus: " + std::string(label(status.finderSync)) + "\n";
    block += "Full Disk Access: " + std::string(label(status.fullDiskAccess)) + "\n";
    block +=
        std::string("Accessibility: ") + (status.accessibilityTrusted ? "granted" : "not granted") + "\n";
    block += "Automation (file manager): " + std::string(label(status.automation)) + "\n";
    // A line added after this one needs a line break put here first.
    block += "Launch at login: " + std::string(label(status.launchAtLogin));
    return block;
}

std::string_view label(FinderSyncExtensionStatus status) {
    // There is no `default`, so a compiler that checks enum switches can warn about an enumerator
    // without a case. The other overloads follow the same pattern.
    switch (status) {
    case FinderSyncExtensionStatus::enabled:
        return "enabled";
    case FinderSyncExtensionStatus::disabled:
        return "disabled";
    case FinderSyncExtensionStatus::unknown:
        return "unknown";
    case FinderSyncExtensionStatus::superseded:
        return "superseded by another copy";
    case FinderSyncExtensionStatus::notFound:
        return "not installed";
    case FinderSyncExtensionStatus::presentWithoutElection:
        return "installed, program not readable";
    }
    // Reached when the value matches no enumerator, which a cast can produce.
    return "unknown";
}

std::string_view label(FullDiskAccessStatus status) {
    switch (status) {
    case FullDiskAccessStatus::granted:
        return "granted";
    case FullDiskAccessStatus::denied:
        return "not granted";
    case FullDiskAccessStatus::unknown:
        return "unknown";
    }
    return "unknown";
}

std::string_view label(AutomationPermissionStatus status) {
    switch (status) {
    case AutomationPermissionStatus::granted:
        return "granted";
    case AutomationPermissionStatus::denied:
        return "not granted";
    case AutomationPermissionStatus::notDetermined:
        return "not asked yet";
    // Kept apart from "unknown" so that the report shows why there is no answer about the
    // permission.
    case AutomationPermissionStatus::targetUnavailable:
        return "no file manager running";
    case AutomationPermissionStatus::unknown:
        return "unknown";
    }
    return "unknown";
}

std::string_view label(LaunchAtLoginStatus status) {
    switch (status) {
    case LaunchAtLoginStatus::enabled:
        return "on";
    case LaunchAtLoginStatus::notRegistered:
        return "off";
    case LaunchAtLoginStatus::requiresApproval:
        return "needs approval";
    case LaunchAtLoginStatus::notFound:
        return "not found";
    case LaunchAtLoginStatus::unknown:
        return "unknown";
    }
    return "unknown";
}

std::optional<std::string> mailtoURL(std::string_view subject, std::string_view body) {
    const auto encodedSubject = percentEncoded(subject);
    const auto encodedBody = percentEncoded(body);
    // One text that cannot be encoded refuses the whole link, so no message goes out with its
    // subject or body missing.
    if (!encodedSubject || !encodedBody)
        return std::nullopt;
    // The separators are added after encoding, so they stay distinct from the same characters in
    // the texts: the subject "A & B" travels as "A%20%26%20B" and does not start a new field.
    return "mailto:" + std::string(email) + "?subject=" + *encodedSubject + "&body=" + *encodedBody;
}

} // namespace veltrip::SupportCopiedBox
