#include "VeltripCore/Foundation/OsRelease.h"
#include "VeltripCore/Foundation/Text.h"
#include "VeltripCore/SetupHealth/AutostartEntry.h"
#include "VeltripCore/SetupHealth/DesktopEntryExec.h"
#include "VeltripCore/SetupHealth/EntryProgram.h"
#include "VeltripCore/SetupHealth/FileManagerEntries.h"
#include "VeltripCore/SetupHealth/FinderSyncExtensionStatus.h"
#include "VeltripCore/SetupHealth/FullDiskAccessProbe.h"
#include "VeltripPlatform/FileWrite.h"

#include "TempHome.h"

#include <gtest/gtest.h>

#include <dirent.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <linux/capability.h>
#include <map>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

namespace veltrip {
namespace {

using testing::TempHome;

// A program that does nothing, at `path`; the path.
std::string executableAt(const std::string& path) {
    EXPECT_TRUE(FileWrite::makeFolders(path.substr(0, path.rfind('/'))).ok);
    EXPECT_TRUE(FileWrite::atomically(path, "#!/bin/sh\n", 0755).ok) << path;
    return path;
}

std::vector<std::string> rewrittenPaths(const EntryRefresh& refresh) {
    std::vector<std::string> paths;
    for (const auto& rewrite : refresh.rewritten)
        paths.push_back(rewrite.path);
    return paths;
}

TEST(OsRelease, ReadsAKeysValue) {
    EXPECT_EQ(OsRelease::value("NAME=\"Debian \\\"GNU\\\"/Linux\"\n", "NAME"), "Debian \"GNU\"/Linux");
    EXPECT_EQ(OsRelease::value("NAME=a\nNAME=b\n", "NAME"), "b");
    EXPECT_EQ(OsRelease::value("NAME=a\n", "ID"), std::nullopt);
}

TEST(DesktopEntryExec, QuotesSoTheLauncherReadsThePathBack) {
    struct Case {
        std::string argument;
        std::string written;
    };
    const std::vector<Case> cases = {
        {"/usr/bin/veltrip", "\"/usr/bin/veltrip\""},
        {"/home/a b/Veltrip App/veltrip", "\"/home/a b/Veltrip App/veltrip\""},
        {"/opt/say \"hi\"/v", "\"/opt/say \\\\\"hi\\\\\"/v\""},
        {"/opt/$HOME`x`/v", "\"/opt/\\\\$HOME\\\\`x\\\\`/v\""},
        {"/opt/back\\slash/v", "\"/opt/back\\\\\\\\slash/v\""},
        {"/opt/100%/v", "\"/opt/100%%/v\""},
        {"/opt/line\nbreak\ttab/v", "\"/opt/line\\nbreak\\ttab/v\""},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(DesktopEntryExec::quoted({c.argument}), c.written) << c.argument;
        EXPECT_EQ(DesktopEntryExec::split(DesktopEntryExec::quoted({c.argument, "--flag"})),
                  (std::vector<std::string>{c.argument, "--flag"}))
            << c.argument;
    }
    // What others write: bare words, field codes dropped, escaped blanks.
    EXPECT_EQ(DesktopEntryExec::split("veltrip --kind items %F"),
              (std::vector<std::string>{"veltrip", "--kind", "items"}));
    // \s is a blank once the key file's escapes are undone, and a blank outside quotes splits words.
    EXPECT_EQ(DesktopEntryExec::split("/opt/a\\sb/v 100%%"),
              (std::vector<std::string>{"/opt/a", "b/v", "100%"}));
    EXPECT_EQ(DesktopEntryExec::split("  "), std::vector<std::string>{});
}

class AutostartEntryTest : public TempHome {};

TEST_F(AutostartEntryTest, StatusOfEachEntry) {
    const auto runs = [](const std::string& program) { return program == "/opt/veltrip/veltrip"; };
    const std::string head = "[Desktop Entry]\nType=Application\nName=Veltrip\n";
    struct Case {
        std::string text;
        LaunchAtLoginStatus status;
    };
    const std::vector<Case> cases = {
        {AutostartEntry::contents("/opt/veltrip/veltrip"), LaunchAtLoginStatus::enabled},
        {head + "Exec=/opt/veltrip/veltrip\n", LaunchAtLoginStatus::enabled},
        {head + "Exec=\"/opt/veltrip/veltrip\"\nHidden=true\n", LaunchAtLoginStatus::notRegistered},
        {head + "Exec=/opt/veltrip/veltrip\nX-GNOME-Autostart-enabled=false\n",
         LaunchAtLoginStatus::notRegistered},
        {head + "Exec=/opt/veltrip/veltrip\nX-GNOME-Autostart-enabled=true\nHidden=false\n",
         LaunchAtLoginStatus::enabled},
        {head + "Exec=/gone/veltrip\n", LaunchAtLoginStatus::notFound},
        {head, LaunchAtLoginStatus::unknown},
        {head + "Exec=\n", LaunchAtLoginStatus::unknown},
        // Keys of other groups say nothing about the entry.
        {head + "Exec=/opt/veltrip/veltrip\n[Desktop Action x]\nHidden=true\n", LaunchAtLoginStatus::enabled},
        {"Exec=/opt/veltrip/veltrip\n", LaunchAtLoginStatus::unknown},
    };
    for (const auto& c : cases)
        EXPECT_EQ(AutostartEntry::statusOf(c.text, runs), c.status) << c.text;
}

TEST_F(AutostartEntryTest, EnableWritesTheEntryAndDisableRemovesIt) {
    const std::string program = path("Veltrip App/veltrip");
    writeFile(program, "#!/bin/sh\n");
    ASSERT_EQ(::chmod(program.c_str(), 0755), 0);

    EXPECT_EQ(AutostartEntry::path(), path("home/.config/autostart/com.olvane.veltrip.desktop"));
    EXPECT_EQ(AutostartEntry::status(), LaunchAtLoginStatus::notRegistered);
    EXPECT_EQ(AutostartEntry::enable(program), std::nullopt);
    const std::string written = readFile(AutostartEntry::path());
    EXPECT_NE(written.find("\nExec=\"" + program + "\"\n"), std::string::npos) << written;
    EXPECT_EQ(AutostartEntry::status(), LaunchAtLoginStatus::enabled);
    EXPECT_EQ(listFolder(path("home/.config/autostart")),
              std::vector<std::string>{"com.olvane.veltrip.desktop"});

    ASSERT_EQ(::unlink(program.c_str()), 0);
    EXPECT_EQ(AutostartEntry::status(), LaunchAtLoginStatus::notFound);

    EXPECT_EQ(AutostartEntry::disable(), std::nullopt);
    EXPECT_FALSE(exists(AutostartEntry::path()));
    EXPECT_EQ(AutostartEntry::disable(), std::nullopt);
    EXPECT_EQ(AutostartEntry::status(), LaunchAtLoginStatus::notRegistered);

    // A folder in the entry's place can be neither read nor replaced.
    ASSERT_EQ(::mkdir(AutostartEntry::path().c_str(), 0700), 0);
    EXPECT_EQ(AutostartEntry::status(), LaunchAtLoginStatus::unknown);
    EXPECT_EQ(AutostartEntry::enable(program), std::optional<std::string>(std::strerror(EISDIR)));
    EXPECT_EQ(AutostartEntry::disable(), std::optional<std::string>(std::strerror(EISDIR)));
}

class FullDiskAccessProbeTest : public TempHome {};

TEST_F(FullDiskAccessProbeTest, FirstListableFolderDecides) {
    EXPECT_EQ(FullDiskAccessProbe::status({path("none"), path("also-none")}), FullDiskAccessStatus::unknown);
    writeFile(path("file"), "x");
    EXPECT_EQ(FullDiskAccessProbe::status({path("file")}), FullDiskAccessStatus::unknown);
    ASSERT_EQ(::mkdir(path("Documents").c_str(), 0700), 0);
    EXPECT_EQ(FullDiskAccessProbe::status({path("none"), path("file"), path("Documents")}),
              FullDiskAccessStatus::granted);
    EXPECT_EQ(FullDiskAccessProbe::firstRefused({path("none"), path("file"), path("Documents")}),
              std::nullopt);
    EXPECT_TRUE(FullDiskAccessProbe::isPermissionDenied(EACCES));
    EXPECT_TRUE(FullDiskAccessProbe::isPermissionDenied(EPERM));
    EXPECT_FALSE(FullDiskAccessProbe::isPermissionDenied(ENOENT));

    // The user's folders come from the XDG user directories, Documents first.
    writeFile(path("home/.config/user-dirs.dirs"),
              "XDG_DOCUMENTS_DIR=\"$HOME/Docs\"\nXDG_DESKTOP_DIR=\"$HOME/Desk\"\nXDG_DOWNLOAD_DIR=\"$HOME/"
              "Down\"\n");
    EXPECT_EQ(FullDiskAccessProbe::userFolders(),
              (std::vector<std::string>{path("home/Docs"), path("home/Desk"), path("home/Down")}));
}

// Runs `probe` in a child process that has given up the capabilities to read and search past a
// folder's permissions, which a root test run holds, and answers what it printed. Without them root
// is refused a folder of its own whose mode says so, as any user is.
std::string withoutPermissionOverride(const std::function<std::string()>& probe) {
    int pipe[2];
    if (::pipe(pipe) != 0)
        return "no pipe";
    const pid_t child = ::fork();
    if (child == 0) {
        ::close(pipe[0]);
        __user_cap_header_struct header{_LINUX_CAPABILITY_VERSION_3, 0};
        __user_cap_data_struct data[2]{};
        std::string said = "capabilities kept";
        if (::syscall(SYS_capget, &header, data) == 0) {
            for (const int capability : {CAP_DAC_OVERRIDE, CAP_DAC_READ_SEARCH}) {
                data[0].effective &= ~(1u << capability);
                data[0].permitted &= ~(1u << capability);
                data[0].inheritable &= ~(1u << capability);
            }
            if (::syscall(SYS_capset, &header, data) == 0)
                said = probe();
        }
        const auto written = ::write(pipe[1], said.data(), said.size());
        ::_exit(written == static_cast<ssize_t>(said.size()) ? 0 : 1);
    }
    ::close(pipe[1]);
    std::string said;
    char buffer[256];
    for (ssize_t got; (got = ::read(pipe[0], buffer, sizeof buffer)) > 0;)
        said.append(buffer, static_cast<std::size_t>(got));
    ::close(pipe[0]);
    int status = 0;
    ::waitpid(child, &status, 0);
    return said;
}

TEST_F(FullDiskAccessProbeTest, UnlistableFolderIsDenied) {
    ASSERT_EQ(::mkdir(path("Documents").c_str(), 0000), 0);
    ASSERT_EQ(::mkdir(path("Desktop").c_str(), 0700), 0);
    const std::string seen = withoutPermissionOverride([&] {
        const bool denied =
            FullDiskAccessProbe::status({path("Documents"), path("Desktop")}) == FullDiskAccessStatus::denied;
        return std::string(denied ? "denied " : "not denied ") +
               FullDiskAccessProbe::firstRefused({path("none"), path("Documents"), path("Desktop")})
                   .value_or("(none)");
    });
    EXPECT_EQ(seen, "denied " + path("Documents"));
    ::chmod(path("Documents").c_str(), 0700);
}

// A folder that opens but refuses its entries lists "." and ".." first; only its own entries tell.
// The kernel's map_files folder of another process is one for a user without CAP_SYS_ADMIN.
TEST_F(FullDiskAccessProbeTest, AFolderThatRefusesItsEntriesAfterDotAndDotDotIsDenied) {
    const std::string refusing = "/proc/1/map_files";
    DIR* probe = ::opendir(refusing.c_str());
    if (probe == nullptr)
        GTEST_SKIP() << refusing << " does not open here";
    errno = 0;
    while (::readdir(probe) != nullptr)
        errno = 0;
    const int endError = errno;
    ::closedir(probe);
    if (!FullDiskAccessProbe::isPermissionDenied(endError))
        GTEST_SKIP() << refusing << " lists here";
    ASSERT_EQ(::symlink(refusing.c_str(), path("Documents").c_str()), 0);
    EXPECT_EQ(FullDiskAccessProbe::status({path("Documents")}), FullDiskAccessStatus::denied);
    EXPECT_EQ(FullDiskAccessProbe::firstRefused({path("Documents")}), path("Documents"));
}

// A copy deleted, rebuilt elsewhere or removed by the package manager leaves its autostart entry
// starting nothing; the running copy writes it again at its start. An installed copy also takes over
// the entry of another copy. What the user switched off or pointed at a program of their own stays.
TEST_F(AutostartEntryTest, RefreshWritesAnEntryOfAGoneProgramOrAnotherCopyAgain) {
    const std::string ours = executableAt(path("usr/bin/veltrip"));
    const std::string other = executableAt(path("build/bin/veltrip"));
    const std::string own = executableAt(path("bin/start-veltrip"));
    const std::string gone = path("deleted/bin/veltrip");
    setenv("PATH", path("build/bin").c_str(), 1);
    using enum EntryProgram::OtherCopies;
    using Standing = EntryProgram::Standing;

    EXPECT_EQ(AutostartEntry::refresh(ours, takeOver), EntryRefresh{});
    EXPECT_FALSE(exists(AutostartEntry::path())) << "refreshing enables nothing";

    const std::string head = "[Desktop Entry]\nType=Application\nName=Veltrip\n";
    struct Case {
        std::string name;
        std::string text;
        EntryProgram::OtherCopies otherCopies;
        // What the entry ran, as written, and how it stood; none when it stays as it is.
        std::optional<std::pair<std::string, EntryProgram::Standing>> rewritten;
    };
    const std::vector<Case> cases = {
        {"gone", AutostartEntry::contents(gone), keep, {{gone, Standing::gone}}},
        {"another copy kept", AutostartEntry::contents(other), keep, std::nullopt},
        {"another copy taken over",
         AutostartEntry::contents(other),
         takeOver,
         {{other, Standing::otherCopy}}},
        {"the user's own program", AutostartEntry::contents(own), takeOver, std::nullopt},
        {"ours, as the user edited it", head + "Exec=" + ours + " --quiet\nX-Mine=1\n", takeOver,
         std::nullopt},
        {"gone but switched off", AutostartEntry::contents(gone) + "Hidden=true\n", takeOver, std::nullopt},
        {"a bare name of another copy",
         head + "Exec=veltrip\n",
         takeOver,
         {{"veltrip", Standing::otherCopy}}},
        {"a bare name found nowhere",
         head + "Exec=no-such-veltrip\n",
         keep,
         {{"no-such-veltrip", Standing::gone}}},
        {"no program", head, takeOver, std::nullopt},
    };
    for (const auto& c : cases) {
        writeFile(AutostartEntry::path(), c.text);
        const auto refreshed = AutostartEntry::refresh(ours, c.otherCopies);
        EXPECT_TRUE(refreshed.ok()) << c.name;
        if (c.rewritten) {
            EXPECT_EQ(refreshed.rewritten,
                      (std::vector<EntryRewrite>{
                          {AutostartEntry::path(), c.rewritten->second, c.rewritten->first}}))
                << c.name;
            EXPECT_EQ(readFile(AutostartEntry::path()), AutostartEntry::contents(ours)) << c.name;
        } else {
            EXPECT_EQ(refreshed.rewritten, std::vector<EntryRewrite>{}) << c.name;
            EXPECT_EQ(readFile(AutostartEntry::path()), c.text) << c.name;
        }
    }

    // An entry that cannot be written again says why.
    writeFile(AutostartEntry::path(), AutostartEntry::contents(gone));
    ASSERT_EQ(::chmod(path("home/.config/autostart").c_str(), 0500), 0);
    const std::string seen = withoutPermissionOverride([&] {
        const auto refreshed = AutostartEntry::refresh(ours, keep);
        return refreshed.error.value_or("(no error)");
    });
    ::chmod(path("home/.config/autostart").c_str(), 0700);
    EXPECT_TRUE(seen.starts_with(AutostartEntry::path() + ": ")) << seen;
}

class EntryProgramTest : public TempHome {};

TEST_F(EntryProgramTest, TellsTheRunningCopyAGoneProgramAnotherCopyAndTheUsersOwn) {
    const std::string ours = executableAt(path("usr/bin/veltrip-extension"));
    ASSERT_EQ(::symlink(ours.c_str(), path("usr/bin/linked").c_str()), 0);
    writeFile(path("usr/bin/not-executable/veltrip-extension"), "#!/bin/sh\n");
    using Standing = EntryProgram::Standing;
    struct Case {
        std::string named;
        EntryProgram::Standing standing;
    };
    const std::vector<Case> cases = {
        {ours, Standing::ours},
        {path("usr/bin/linked"), Standing::ours},
        {path("deleted/veltrip-extension"), Standing::gone},
        {path("usr/bin/not-executable/veltrip-extension"), Standing::gone},
        {executableAt(path("build/bin/veltrip-extension")), Standing::otherCopy},
        {executableAt(path("bin/my-menu")), Standing::foreign},
    };
    for (const auto& c : cases)
        EXPECT_EQ(EntryProgram::standingOf(c.named, ours), c.standing) << c.named;

    using enum EntryProgram::OtherCopies;
    for (const auto otherCopies : {keep, takeOver}) {
        EXPECT_TRUE(EntryProgram::rewrittenAtStart(Standing::ours, otherCopies));
        EXPECT_TRUE(EntryProgram::rewrittenAtStart(Standing::gone, otherCopies));
        EXPECT_FALSE(EntryProgram::rewrittenAtStart(Standing::foreign, otherCopies));
    }
    EXPECT_FALSE(EntryProgram::rewrittenAtStart(Standing::otherCopy, keep));
    EXPECT_TRUE(EntryProgram::rewrittenAtStart(Standing::otherCopy, takeOver));
}

class FileManagerEntriesTest : public TempHome {
protected:
    void SetUp() override {
        TempHome::SetUp();
        extension = path("build/bin/veltrip-extension");
        writeFile(extension, "#!/bin/sh\n");
        ASSERT_EQ(::chmod(extension.c_str(), 0755), 0);
    }

    FinderSyncExtensionStatus status(FileManagerKind fileManager = FileManagerKind::other) const {
        const auto listed = FileManagerEntries::listing(extension, fileManager);
        EXPECT_EQ(listed.exitStatus, 0) << listed.error;
        return parsePlugInKitElection(listed.output, "com.olvane.veltrip.Extension");
    }

    std::string extension;
    const std::string nautilus = "home/.local/share/nautilus/scripts/Veltrip";
    const std::string thunar = "home/.config/Thunar/uca.xml";
    const std::string caja = "home/.config/caja/scripts/Veltrip";

    std::optional<std::string> programOfEntry(const std::string& entry) const {
        return FileManagerEntries::programOf("nemo/veltrip.nemo_action", readFile(path(entry)));
    }
};

TEST_F(FileManagerEntriesTest, ListingReadsLikeTheRegistry) {
    EXPECT_EQ(FileManagerEntries::listing(extension), RegistryListing{});
    EXPECT_EQ(status(), FinderSyncExtensionStatus::notFound);

    ASSERT_TRUE(FileManagerEntries::install(extension).ok());
    const auto listed = FileManagerEntries::listing(extension);
    // One registration per entry, each with the version: "+    com.olvane.veltrip.Extension(0.1.0)".
    const std::string first = listed.output.substr(0, listed.output.find('\n') + 1);
    EXPECT_TRUE(first.starts_with("+    com.olvane.veltrip.Extension(") && first.ends_with(")\n")) << first;
    EXPECT_EQ(listed.output, first + first + first + first + first + first);
    EXPECT_EQ(status(), FinderSyncExtensionStatus::enabled);

    // Entries left by another copy of the menu program.
    const std::string other = path("old/veltrip-extension");
    writeFile(other, "#!/bin/sh\n");
    ASSERT_EQ(::chmod(other.c_str(), 0755), 0);
    ASSERT_TRUE(FileManagerEntries::install(other).ok());
    EXPECT_EQ(status(), FinderSyncExtensionStatus::superseded);

    // Ours again, but GNOME Files' script is not executable: that one is ignored, the rest count.
    ASSERT_TRUE(FileManagerEntries::install(extension).ok());
    ASSERT_EQ(::chmod(path(nautilus).c_str(), 0644), 0);
    EXPECT_EQ(FileManagerEntries::listing(extension).output.substr(0, 5), "-    ");
    EXPECT_EQ(status(), FinderSyncExtensionStatus::enabled);

    ASSERT_TRUE(FileManagerEntries::uninstall().ok());
    writeFile(path(nautilus), "#!/bin/sh\n# com.olvane.veltrip.Extension\nexec \"" + extension + "\"\n");
    EXPECT_EQ(status(), FinderSyncExtensionStatus::disabled);
    writeFile(path(nautilus), "#!/bin/sh\n# com.olvane.veltrip.Extension\n");
    EXPECT_EQ(status(), FinderSyncExtensionStatus::presentWithoutElection);

    // A script of the user's own under the same name is not an entry of ours.
    writeFile(path(nautilus), "#!/bin/sh\nexec \"" + extension + "\"\n");
    EXPECT_EQ(status(), FinderSyncExtensionStatus::notFound);
}

// The row judges the entry of the file manager in use: GNOME Files' script does nothing for Caja,
// which reads its scripts from a folder of its own.
TEST_F(FileManagerEntriesTest, TheFileManagerInUseIsJudgedByItsOwnEntry) {
    ASSERT_TRUE(FileManagerEntries::install(extension).ok());
    const std::string script = readFile(path(nautilus));
    EXPECT_EQ(readFile(path(caja)), script);
    struct stat status {};
    ASSERT_EQ(::stat(path(caja).c_str(), &status), 0);
    EXPECT_EQ(status.st_mode & 0777, 0755u);
    for (const auto kind : {FileManagerKind::gnomeFiles, FileManagerKind::nemo, FileManagerKind::thunar,
                            FileManagerKind::dolphin, FileManagerKind::caja})
        EXPECT_EQ(this->status(kind), FinderSyncExtensionStatus::enabled) << toString(kind);

    // Only GNOME Files' script is there, as an older version installed it.
    ASSERT_EQ(::unlink(path(caja).c_str()), 0);
    EXPECT_EQ(this->status(FileManagerKind::caja), FinderSyncExtensionStatus::notFound);
    EXPECT_EQ(this->status(FileManagerKind::gnomeFiles), FinderSyncExtensionStatus::enabled);
    EXPECT_EQ(this->status(FileManagerKind::other), FinderSyncExtensionStatus::enabled);
    // Caja's own is there but cannot run: the row says so, whatever GNOME Files has.
    writeFile(path(caja), script);
    ASSERT_EQ(::chmod(path(caja).c_str(), 0644), 0);
    EXPECT_EQ(this->status(FileManagerKind::caja), FinderSyncExtensionStatus::disabled);

    // An older script in Caja's folder is brought up to date, and removing the entries takes it too.
    writeFile(path(caja), "#!/bin/sh\n# com.olvane.veltrip.Extension\nexec \"" + extension + "\" --old\n");
    ASSERT_EQ(::chmod(path(caja).c_str(), 0755), 0);
    EXPECT_EQ(rewrittenPaths(FileManagerEntries::refresh(extension)), std::vector<std::string>{path(caja)});
    EXPECT_EQ(readFile(path(caja)), script);
    ASSERT_TRUE(FileManagerEntries::uninstall().ok());
    EXPECT_FALSE(exists(path(caja)));
    EXPECT_EQ(this->status(FileManagerKind::caja), FinderSyncExtensionStatus::notFound);
}

TEST_F(FileManagerEntriesTest, AnUnreadableEntryFailsTheListing) {
    // A folder in a file's place fails to read whoever runs the test.
    ASSERT_EQ(::mkdir((path("home/.local/share/nemo")).c_str(), 0700), 0);
    ASSERT_EQ(::mkdir((path("home/.local/share/nemo/actions")).c_str(), 0700), 0);
    ASSERT_EQ(::mkdir((path("home/.local/share/nemo/actions/veltrip.nemo_action")).c_str(), 0700), 0);
    const auto listed = FileManagerEntries::listing(extension);
    EXPECT_EQ(listed.exitStatus, 1);
    EXPECT_EQ(listed.output, "");
    EXPECT_EQ(listed.error,
              path("home/.local/share/nemo/actions/veltrip.nemo_action") + ": " + std::strerror(EISDIR));
}

TEST_F(FileManagerEntriesTest, InstallKeepsTheUsersThunarActionsAndRefusesUnsafePaths) {
    const std::string mine =
        "<action>\n\t<name>Mine</name>\n\t<unique-id>1-2</unique-id>\n\t<command>x %f</command>\n</action>\n";
    writeFile(path(thunar),
              "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<actions>\n" + mine + "</actions>\n");
    ASSERT_TRUE(FileManagerEntries::install(extension).ok());
    ASSERT_TRUE(FileManagerEntries::install(extension).ok());
    const std::string installed = readFile(path(thunar));
    EXPECT_NE(installed.find(mine), std::string::npos);
    EXPECT_EQ(installed.find("com.olvane.veltrip.Extension"), installed.rfind("com.olvane.veltrip.Extension"))
        << "installed twice: " << installed;
    EXPECT_NE(installed.find("<command>" + extension + " --kind auto -- %F</command>"), std::string::npos);
    EXPECT_EQ(FileManagerEntries::programOf("thunar/veltrip-action.xml", installed), extension);
    EXPECT_EQ(readFile(path(nautilus)).find("@EXTENSION@"), std::string::npos);
    EXPECT_TRUE(exists(path("home/.local/share/icons/hicolor/scalable/apps/veltrip-shelf.svg")));

    ASSERT_TRUE(FileManagerEntries::uninstall().ok());
    EXPECT_EQ(readFile(path(thunar)),
              "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<actions>\n" + mine + "</actions>\n");
    EXPECT_FALSE(exists(path(nautilus)));
    EXPECT_FALSE(exists(path("home/.local/share/icons/hicolor/scalable/apps/veltrip-shelf.svg")));

    // A Thunar file that is not a list of actions is left alone; the rest installs.
    writeFile(path(thunar), "garbage");
    const auto skipped = FileManagerEntries::install(extension);
    EXPECT_TRUE(skipped.ok());
    EXPECT_EQ(skipped.notes.size(), 1u);
    EXPECT_EQ(readFile(path(thunar)), "garbage");

    const std::string spaced = path("with blank/veltrip-extension");
    writeFile(spaced, "#!/bin/sh\n");
    ASSERT_EQ(::chmod(spaced.c_str(), 0755), 0);
    ASSERT_TRUE(FileManagerEntries::uninstall().ok());
    const auto refused = FileManagerEntries::install(spaced);
    ASSERT_FALSE(refused.ok());
    EXPECT_NE(refused.error->find("cannot carry"), std::string::npos);
    EXPECT_FALSE(exists(path(nautilus)));
    EXPECT_FALSE(FileManagerEntries::install(path("missing/veltrip-extension")).ok());
    EXPECT_FALSE(FileManagerEntries::install("relative/veltrip-extension").ok());
}

// An entry from an older version runs the same menu program with an older command line (Thunar's
// once handed the folder through "%d", which Thunar expands inside the shell command a second
// time): starting the app rewrites it; what runs another copy, or what the user switched off, stays.
TEST_F(FileManagerEntriesTest, RefreshRewritesOlderEntriesOfThisProgramOnly) {
    const std::string mine =
        "<action>\n\t<name>Mine</name>\n\t<unique-id>1-2</unique-id>\n\t<command>x %f</command>\n</action>\n";
    const std::string older =
        "<action>\n\t<name>Veltrip</name>\n\t<unique-id>com.olvane.veltrip.Extension</unique-id>\n"
        "\t<command>" +
        extension + " --kind items --target %d -- %F</command>\n</action>\n";
    const std::string head = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<actions>\n";
    writeFile(path(thunar), head + older + mine + "</actions>\n");
    const std::string nemo = "home/.local/share/nemo/actions/veltrip.nemo_action";
    writeFile(path(nemo), "[Nemo Action]\n# com.olvane.veltrip.Extension\nExec=" + extension + " --old\n");

    const auto refreshed = FileManagerEntries::refresh(extension);
    ASSERT_TRUE(refreshed.ok()) << *refreshed.error;
    EXPECT_EQ(rewrittenPaths(refreshed), (std::vector<std::string>{path(nemo), path(thunar)}));
    const std::string actions = readFile(path(thunar));
    EXPECT_EQ(actions.find("%d"), std::string::npos) << actions;
    EXPECT_NE(actions.find("<command>" + extension + " --kind auto -- %F</command>"), std::string::npos);
    EXPECT_NE(actions.find(mine), std::string::npos) << actions;
    EXPECT_TRUE(actions.starts_with(head) && actions.ends_with("</actions>\n")) << actions;
    EXPECT_EQ(readFile(path(nemo)).find("--old"), std::string::npos);
    EXPECT_FALSE(exists(path(nautilus))) << "refreshing installs nothing new";
    // Up to date now: nothing more to write.
    EXPECT_EQ(rewrittenPaths(FileManagerEntries::refresh(extension)), std::vector<std::string>{});
    EXPECT_EQ(readFile(path(thunar)), actions);

    // Entries of another copy of the menu program, and a script the user made not executable.
    const std::string other = path("old/veltrip-extension");
    writeFile(other, "#!/bin/sh\n");
    ASSERT_EQ(::chmod(other.c_str(), 0755), 0);
    const std::string otherThunar =
        head + Text::replacingOccurrences(older, extension, other) + "</actions>\n";
    writeFile(path(thunar), otherThunar);
    const std::string oldScript =
        "#!/bin/sh\n# com.olvane.veltrip.Extension\nexec \"" + extension + "\" --old\n";
    writeFile(path(nautilus), oldScript);
    ASSERT_EQ(::chmod(path(nautilus).c_str(), 0644), 0);
    EXPECT_EQ(rewrittenPaths(FileManagerEntries::refresh(extension)), std::vector<std::string>{});
    EXPECT_EQ(readFile(path(thunar)), otherThunar);
    EXPECT_EQ(readFile(path(nautilus)), oldScript);

    // Installing replaces the other copy's older action with this one's current one.
    ASSERT_TRUE(FileManagerEntries::install(extension).ok());
    const std::string installed = readFile(path(thunar));
    EXPECT_EQ(installed.find("%d"), std::string::npos) << installed;
    EXPECT_EQ(FileManagerEntries::programOf("thunar/veltrip-action.xml", installed), extension);
}

// A menu program deleted or rebuilt elsewhere leaves entries that run nothing: the row reads them as
// needing attention, and the start writes them again for the running copy. Another copy's entries
// are taken over only when asked (by an installed copy); a program of the user's own, and an entry
// the user made not executable, stay.
TEST_F(FileManagerEntriesTest, RefreshRewritesEntriesOfAGoneProgramAndTakesOverOtherCopiesWhenAsked) {
    const std::string gone = path("deleted/bin/veltrip-extension");
    const std::string other = executableAt(path("other/bin/veltrip-extension"));
    const std::string own = executableAt(path("bin/my-menu"));
    ASSERT_TRUE(FileManagerEntries::install(extension).ok());
    const std::string nemo = "home/.local/share/nemo/actions/veltrip.nemo_action";
    const std::string nemoBackground = "home/.local/share/nemo/actions/veltrip-background.nemo_action";
    const std::string dolphin = "home/.local/share/kio/servicemenus/veltrip.desktop";
    std::map<std::string, std::string> current;
    for (const auto& entry : {nautilus, nemo, nemoBackground, dolphin, thunar, caja})
        current[entry] = readFile(path(entry));
    const auto pointAt = [&](const std::string& entry, const std::string& program) {
        const std::string text = Text::replacingOccurrences(current[entry], extension, program);
        writeFile(path(entry), text);
        return text;
    };
    pointAt(nautilus, gone);
    pointAt(nemo, other);
    const std::string ownAction = pointAt(nemoBackground, own);
    const std::string switchedOff = pointAt(dolphin, gone);
    ASSERT_EQ(::chmod(path(dolphin).c_str(), 0644), 0);
    pointAt(thunar, gone);
    pointAt(caja, other);

    // What the row reads: GNOME Files' script runs nothing, and it is the file manager in use.
    EXPECT_EQ(status(FileManagerKind::gnomeFiles), FinderSyncExtensionStatus::disabled);
    EXPECT_EQ(status(FileManagerKind::caja), FinderSyncExtensionStatus::superseded);

    using enum EntryProgram::OtherCopies;
    const auto kept = FileManagerEntries::refresh(extension, keep);
    ASSERT_TRUE(kept.ok()) << *kept.error;
    EXPECT_EQ(kept.rewritten,
              (std::vector<EntryRewrite>{{path(nautilus), EntryProgram::Standing::gone, gone},
                                         {path(thunar), EntryProgram::Standing::gone, gone}}));
    EXPECT_EQ(readFile(path(nautilus)), current[nautilus]);
    EXPECT_EQ(readFile(path(thunar)), current[thunar]);
    EXPECT_EQ(status(FileManagerKind::gnomeFiles), FinderSyncExtensionStatus::enabled);
    EXPECT_EQ(programOfEntry(nemo), other);

    const auto takenOver = FileManagerEntries::refresh(extension, takeOver);
    ASSERT_TRUE(takenOver.ok()) << *takenOver.error;
    EXPECT_EQ(takenOver.rewritten,
              (std::vector<EntryRewrite>{{path(nemo), EntryProgram::Standing::otherCopy, other},
                                         {path(caja), EntryProgram::Standing::otherCopy, other}}));
    EXPECT_EQ(readFile(path(nemo)), current[nemo]);
    EXPECT_EQ(readFile(path(caja)), current[caja]);
    EXPECT_EQ(readFile(path(nemoBackground)), ownAction);
    EXPECT_EQ(readFile(path(dolphin)), switchedOff);
    EXPECT_EQ(FileManagerEntries::refresh(extension, takeOver).rewritten, std::vector<EntryRewrite>{});
}

} // namespace
} // namespace veltrip
