/*
 * Pins the exact texts a user copies or mails when asking for support: subjects, message bodies,
 * the diagnostics block, the alert wording and the mail link. Most tests start from one sample set
 * of diagnostics, change a single status in a copy and look for the matching line in the block.
 * The mail link is tested in both directions, by comparing short links literally and by decoding a
 * longer one with a small query parser. Since wording is compared character by character, a change
 * to a label or a line break has to be made here as well.
 */
#include "VeltripCore/Support/SupportCopiedBox.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <string>
#include <vector>

namespace veltrip {
namespace {

using namespace SupportCopiedBox;

// The fields of a mail link's query, each decoded back to its bytes.
std::map<std::string, std::string> queryFields(const std::string& link) {
    std::map<std::string, std::string> fields;
    // Skips everything through the first '?', which leaves "subject=...&body=..." for the loop.
    const auto query = link.substr(link.find('?') + 1);
    std::size_t start = 0;
    // Uses <= so that an empty last field is still read. After the last field, start becomes size
    // + 1 and the loop ends.
    while (start <= query.size()) {
        // For the last field find returns npos, which min turns into the end of the query.
        const auto end = std::min(query.find('&', start), query.size());
        const auto field = query.substr(start, end - start);
        const auto equals = field.find('=');
        std::string value;
        // In a field without '=', equals is npos and equals + 1 wraps to 0, so the whole field
        // becomes both name and value.
        for (std::size_t i = equals + 1; i < field.size(); ++i) {
            if (field[i] == '%') {
                // Two hex digits make one byte: "%0A" gives 10, a newline. A character of several
                // bytes is rebuilt from several such escapes.
                value += static_cast<char>(std::stoi(field.substr(i + 1, 2), nullptr, 16));
                // Steps over the two digits; the loop's own ++i passes the '%'.
                i += 2;
            } else {
                value += field[i];
            }
        }
        fields[field.substr(0, equals)] = value;
        start = end + 1;
    }
    return fields;
}

Diagnostics sampleDiagnostics() {
    // Filled by position, so the order must follow the struct's fields. The bare true is the
    // accessibility reading, and the statuses are mixed so that the block shows granted, denied
    // and undecided wording at once.
    return {"1.4.2",
            "812",
            "Direct",
            "Debian GNU/Linux",
            "12",
            "x86_64",
            {FinderSyncExtensionStatus::enabled, true, FullDiskAccessStatus::denied,
             AutomationPermissionStatus::notDetermined, LaunchAtLoginStatus::enabled,
             FileManagerName{"GNOME Files"}}};
}

TEST(SupportCopiedBox, SubjectsAndBodiesWithAndWithoutVersionInformation) {
    struct Case {
        std::string version, build, osName, osVersion;
        std::string supportSubject, bugSubject, supportBody;
    };
    // The second row shows that "unknown" gets no special wording: it is inserted like a real
    // version, even after the "v" in the subject.
    const std::vector<Case> cases = {
        {"1.4.2", "812", "Debian GNU/Linux", "12", "Veltrip support (v1.4.2)", "Veltrip bug report (v1.4.2)",
         "How can I help?\n\n\n\nVeltrip 1.4.2 (build 812), Debian GNU/Linux 12"},
        {"unknown", "unknown", "Linux", "unknown", "Veltrip support (vunknown)",
         "Veltrip bug report (vunknown)",
         "How can I help?\n\n\n\nVeltrip unknown (build unknown), Linux unknown"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(supportSubject(c.version), c.supportSubject);
        EXPECT_EQ(bugReportSubject(c.version), c.bugSubject);
        EXPECT_EQ(supportBody(c.version, c.build, c.osName, c.osVersion), c.supportBody);
    }

    // The bug report body is two prompts with blank lines to write in, followed by the diagnostics
    // block unchanged. Reusing diagnosticsBlock here keeps this test independent of the block's
    // own wording.
    EXPECT_EQ(bugReportBody(sampleDiagnostics()), "What happened, and what did you expect instead?\n\n\n"
                                                  "Steps to reproduce (if you know them):\n\n\n" +
                                                      diagnosticsBlock(sampleDiagnostics()));
}

TEST(SupportCopiedBox, DiagnosticsBlockNamesTheRunningSystem) {
    // Compares the whole block, which also fixes the order of its lines and the absence of a
    // newline after the last one.
    EXPECT_EQ(diagnosticsBlock(sampleDiagnostics()), "--- Diagnostics (please keep this) ---\n"
                                                     "Veltrip 1.4.2 (build 812, Direct)\n"
                                                     "Debian GNU/Linux 12 (x86_64)\n"
                                                     "File manager: GNOME Files\n"
                                                     "File manager menus: enabled\n"
                                                     "Full Disk Access: not granted\n"
                                                     "Accessibility: granted\n"
                                                     "Automation (file manager): not asked yet\n"
                                                     "Launch at login: on");
    auto untrusted = sampleDiagnostics();
    untrusted.status.accessibilityTrusted = false;
    // The newlines on both sides make this match a full line. The label is needed too, as the
    // sample's Full Disk Access line already reads "not granted".
    EXPECT_NE(diagnosticsBlock(untrusted).find("\nAccessibility: not granted\n"), std::string::npos);
    auto noFileManager = sampleDiagnostics();
    // An empty file manager must still produce its line, with "unknown" in place of a name.
    noFileManager.status.fileManager = {};
    EXPECT_NE(diagnosticsBlock(noFileManager).find("\nFile manager: unknown\n"), std::string::npos);
}

TEST(SupportCopiedBox, DiagnosticsLabelEveryReading) {
    using F = FinderSyncExtensionStatus;
    const std::vector<std::pair<F, std::string>> finder = {
        {F::enabled, "enabled"},        {F::disabled, "disabled"},
        {F::unknown, "unknown"},        {F::superseded, "superseded by another copy"},
        {F::notFound, "not installed"}, {F::presentWithoutElection, "installed, program not readable"}};
    for (const auto& [status, word] : finder) {
        // A fresh copy per status, so a line found in the block can come from this one reading
        // alone.
        auto d = sampleDiagnostics();
        d.status.finderSync = status;
        // The label is checked by itself as well as inside the block, so a failure shows whether
        // the word or the line is wrong.
        EXPECT_EQ(label(status), word);
        EXPECT_NE(diagnosticsBlock(d).find("\nFile manager menus: " + word + "\n"), std::string::npos)
            << word;
    }
    using D = FullDiskAccessStatus;
    // Denied reads "not granted" while unknown stays "unknown": a reading that could not be made
    // is not reported as a refusal.
    for (const auto& [status, word] : std::vector<std::pair<D, std::string>>{
             {D::granted, "granted"}, {D::denied, "not granted"}, {D::unknown, "unknown"}}) {
        auto d = sampleDiagnostics();
        d.status.fullDiskAccess = status;
        EXPECT_NE(diagnosticsBlock(d).find("\nFull Disk Access: " + word + "\n"), std::string::npos) << word;
    }
    using A = AutomationPermissionStatus;
    // The two readings without a decision keep their own words: "not asked yet" for notDetermined
    // and "no file manager running" for targetUnavailable.
    for (const auto& [status, word] :
         std::vector<std::pair<A, std::string>>{{A::granted, "granted"},
                                                {A::denied, "not granted"},
                                                {A::notDetermined, "not asked yet"},
                                                {A::targetUnavailable, "no file manager running"},
                                                {A::unknown, "unknown"}}) {
        auto d = sampleDiagnostics();
        d.status.automation = status;
        EXPECT_NE(diagnosticsBlock(d).find("\nAutomation (file manager): " + word + "\n"), std::string::npos)
            << word;
    }
    using L = LaunchAtLoginStatus;
    for (const auto& [status, word] :
         std::vector<std::pair<L, std::string>>{{L::enabled, "on"},
                                                {L::notRegistered, "off"},
                                                {L::requiresApproval, "needs approval"},
                                                {L::notFound, "not found"},
                                                {L::unknown, "unknown"}}) {
        auto d = sampleDiagnostics();
        d.status.launchAtLogin = status;
        const auto block = diagnosticsBlock(d);
        // This is the block's last line and has no newline after it, so the search used for the
        // other lines would fail. Taking the text after the last '\n' also proves that nothing
        // follows it.
        EXPECT_EQ(block.substr(block.rfind('\n') + 1), "Launch at login: " + word);
    }
}

TEST(SupportCopiedBox, AlertTexts) {
    struct Case {
        bool isReport, withDetails;
        std::optional<std::string> mailApp;
        std::string title, text;
    };
    // Each kind of message appears with and without a mail app. With a name the text offers to
    // open the email there; with nullopt the sentence ends after the address.
    const std::vector<Case> cases = {
        {true, true, "Thunderbird", "Your report is copied",
         "Veltrip copied your report, with this computer's details.  Paste it into an email to "
         "support@olvane.com, or open it as a ready email in Thunderbird."},
        {true, true, std::nullopt, "Your report is copied",
         "Veltrip copied your report, with this computer's details.  Paste it into an email to "
         "support@olvane.com."},
        {false, false, "Evolution", "Your message is copied",
         "Veltrip copied your message.  Paste it into an email to support@olvane.com, or open it as a ready "
         "email in Evolution."},
        {false, false, std::nullopt, "Your message is copied",
         "Veltrip copied your message.  Paste it into an email to support@olvane.com."},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(title(c.isReport), c.title);
        EXPECT_EQ(text(c.isReport, c.withDetails, c.mailApp), c.text);
    }
    // Says "Your message" for reports too, since this text takes no argument that could tell the
    // two apart.
    EXPECT_EQ(mailAppDidNotOpenText(),
              "Your message is still copied.  Paste it into an email to support@olvane.com.");
}

TEST(SupportCopiedBox, MailLinkCarriesTheTextsWhole) {
    const std::string subject = "Veltrip bug report (v1.4 & more?)";
    // Mixes the characters that have a meaning in a query (&, =, +, ?, #, %) with both kinds of
    // line break and with characters of two, three and four bytes in UTF-8.
    const std::string body = "a&b=c+d?e#f g\nline two\r\nÄpfel · 日本 🙂 100% / done;";
    const auto link = mailtoURL(subject, body);
    ASSERT_TRUE(link);
    // rfind with position 0 can match at the start alone, so this is a prefix test.
    EXPECT_EQ(link->rfind("mailto:support@olvane.com?subject=", 0), 0u) << *link;
    // Nothing in the encoded texts can end the query or start another field.
    const auto query = link->substr(link->find('?') + 1);
    EXPECT_EQ(query.find_first_of("?#+= \n\r"), query.find('='));
    // Both texts contain an '&' and the body an '=' too. One '&' and two '=' are just the
    // separators of two fields, so those inside the texts must have been percent-encoded.
    EXPECT_EQ(std::count(query.begin(), query.end(), '&'), 1);
    EXPECT_EQ(std::count(query.begin(), query.end(), '='), 2);

    const auto fields = queryFields(*link);
    EXPECT_EQ(fields.size(), 2u);
    // Decoding must give back the original bytes, including the "\r\n", which is not reduced to
    // "\n".
    EXPECT_EQ(fields.at("subject"), subject);
    EXPECT_EQ(fields.at("body"), body);

    // A space becomes %20 rather than '+', and a newline becomes %0A.
    EXPECT_EQ(*mailtoURL("a b", "x\ny"), "mailto:support@olvane.com?subject=a%20b&body=x%0Ay");
    // Empty texts keep both fields in the link, with empty values.
    EXPECT_EQ(*mailtoURL("", ""), "mailto:support@olvane.com?subject=&body=");
    // These punctuation marks pass through unescaped; escaping them would still decode correctly
    // but would change the expected link.
    EXPECT_EQ(*mailtoURL("(ok):@/", "-._~!$'*,;"),
              "mailto:support@olvane.com?subject=(ok):@/&body=-._~!$'*,;");
}

TEST(SupportCopiedBox, NoMailLinkForTextThatIsNotUTF8) {
    // The byte 0xFF can't occur in UTF-8. The result is no link at all, not a link with the byte
    // dropped or replaced.
    EXPECT_FALSE(mailtoURL("fine", std::string("broken \xff here")));
    // 0xC3 opens a two-byte character whose second byte is absent. It sits in the subject here, so
    // both arguments are covered.
    EXPECT_FALSE(mailtoURL(std::string("\xc3"), "fine"));
}

TEST(SupportCopiedBox, ArchitectureOfThisBuild) {
#if defined(__x86_64__)
    // The exact name is pinned for this target alone; for others the test just asks for a name
    // that isn't empty.
    EXPECT_EQ(architecture(), "x86_64");
#else
    EXPECT_NE(architecture(), "");
#endif
}

} // namespace
} // namespace veltrip
