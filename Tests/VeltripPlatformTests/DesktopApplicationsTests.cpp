/*
 * Checks how desktop entries are found by ID, how their names are read, and how a MIME type's
 * default handler gets its display name. The fixture makes a temporary home the only source the
 * lookups see: a test writes .desktop files and a mimeapps.list there, then queries. One test
 * changes the choice between queries in the same process, so each answer has to reflect the files
 * as they are at that moment. The name parser takes plain text and needs no fixture.
 */
#include "VeltripPlatform/DesktopApplications.h"

#include "TempHome.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <vector>

namespace veltrip {
namespace {

using namespace DesktopApplications;

class DesktopApplicationsTest : public testing::TempHome {
protected:
    void SetUp() override {
        TempHome::SetUp();
        // Only the temporary home's entries and choices count, whatever desktop the tests run in.
        setenv("XDG_DATA_DIRS", path("system").c_str(), 1);
        // Left unset, this would fall back to /etc/xdg, where the machine's own mimeapps.list
        // could supply a handler.
        setenv("XDG_CONFIG_DIRS", path("system-config").c_str(), 1);
        for (const char* name : {"XDG_CURRENT_DESKTOP", "DESKTOP_SESSION", "KDE_FULL_SESSION",
                                 "GNOME_DESKTOP_SESSION_ID", "MATE_DESKTOP_SESSION_ID"})
            unsetenv(name);
    }

    // The path is relative to the temporary root, not to the home, so one helper fills both the
    // user's and the system's data folder.
    void installEntry(const std::string& relative, const std::string& name) {
        writeFile(path(relative), "[Desktop Entry]\nType=Application\nName=" + name + "\nExec=true %u\n");
    }

    void chooseDefault(const std::string& mimeType, const std::string& id) {
        writeFile(path("home/.config/mimeapps.list"),
                  "[Default Applications]\n" + mimeType + "=" + id + "\n");
    }
};

TEST(DesktopApplications, EntryNameIsTheMainGroupsUnlocalisedName) {
    struct Case {
        std::string text;
        std::optional<std::string> name;
    };
    // Name[de] is a different key from Name, spaces around the equals sign and at the end are
    // dropped, and \s is decoded to a space. GenericName must not match by its ending, and an
    // empty name counts as none.
    const std::vector<Case> cases = {
        {"[Desktop Entry]\nName=Thunderbird\n", "Thunderbird"},
        {"# comment\n[Desktop Entry]\nName[de]=Post\nName = Mail\\sApp \n", "Mail App"},
        {"[Desktop Action compose]\nName=Compose\n[Desktop Entry]\nExec=x\n", std::nullopt},
        {"[Desktop Entry]\nGenericName=Mail Client\nName=Evolution\r\n", "Evolution"},
        {"[Desktop Entry]\nName=\n", std::nullopt},
        {"Name=Outside any group\n", std::nullopt},
    };
    for (const auto& c : cases)
        EXPECT_EQ(entryName(c.text), c.name) << c.text;
}

TEST_F(DesktopApplicationsTest, FindsEntriesInTheDataFoldersAndTheirSubfolders) {
    // A subfolder becomes part of the ID with a dash, so kde/mail.desktop is kde-mail.desktop. The
    // user's folder is searched first and hides the system file that literally bears that name.
    installEntry("home/.local/share/applications/kde/mail.desktop", "KMail");
    installEntry("system/applications/plain.desktop", "Plain");
    installEntry("system/applications/kde-mail.desktop", "Shadowed");
    EXPECT_EQ(entryPath("kde-mail.desktop"), path("home/.local/share/applications/kde/mail.desktop"));
    EXPECT_EQ(entryPath("plain.desktop"), path("system/applications/plain.desktop"));
    EXPECT_EQ(entryPath("missing.desktop"), std::nullopt);
    // Simply joined to system/applications, this text would reach the existing plain.desktop, so
    // an ID has to be refused as a path.
    EXPECT_EQ(entryPath("../applications/plain.desktop"), std::nullopt);
    EXPECT_EQ(entryPath(""), std::nullopt);
}

TEST_F(DesktopApplicationsTest, TheDefaultHandlerIsKnownByItsEntrysName) {
    EXPECT_EQ(defaultHandlerName("x-scheme-handler/mailto"), std::nullopt);

    installEntry("home/.local/share/applications/fakemail.desktop", "Fake Mail");
    chooseDefault("x-scheme-handler/mailto", "fakemail.desktop");
    EXPECT_EQ(defaultHandler("x-scheme-handler/mailto"), "fakemail.desktop");
    EXPECT_EQ(defaultHandlerName("x-scheme-handler/mailto"), "Fake Mail");

    // A choice whose entry is not installed opens nothing.
    chooseDefault("x-scheme-handler/mailto", "gone.desktop");
    EXPECT_EQ(defaultHandlerName("x-scheme-handler/mailto"), std::nullopt);

    // An entry without a name is known by its ID.
    writeFile(path("home/.local/share/applications/nameless.desktop"), "[Desktop Entry]\nExec=true\n");
    chooseDefault("x-scheme-handler/mailto", "nameless.desktop");
    EXPECT_EQ(defaultHandlerName("x-scheme-handler/mailto"), "nameless");
}

} // namespace
} // namespace veltrip
