#include "VeltripPlatform/Trash.h"
#include "VeltripPlatform/TrashBatch.h"

#include "OtherVolumeFolder.h"
#include "TempHome.h"
#include "Waiting.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <ctime>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <functional>
#include <optional>
#include <sched.h>
#include <string_view>
#include <sys/mount.h>
#include <sys/stat.h>
#include <unistd.h>

namespace veltrip {
namespace {

using testing::OtherVolumeFolder;

// Local time of a .trashinfo DeletionDate, as seconds since the epoch.
time_t parseDeletionDate(const std::string& text) {
    std::tm local{};
    const char* end = ::strptime(text.c_str(), "%Y-%m-%dT%H:%M:%S", &local);
    EXPECT_TRUE(end != nullptr && *end == '\0') << text;
    local.tm_isdst = -1;
    return std::mktime(&local);
}

std::map<std::string, std::string> infoKeys(const std::string& text) {
    std::map<std::string, std::string> keys;
    std::istringstream lines(text);
    std::string line;
    std::getline(lines, line);
    EXPECT_EQ(line, "[Trash Info]");
    while (std::getline(lines, line)) {
        auto equals = line.find('=');
        if (equals != std::string::npos)
            keys[line.substr(0, equals)] = line.substr(equals + 1);
    }
    return keys;
}

class TrashTest : public testing::TempHome {
protected:
    std::string homeTrash() const { return path("home/.local/share/Trash"); }

    // Runs `mountAndTrash` in a child of its own private mount namespace, so that no other process
    // sees what it mounts, and answers what it returned, or nullopt where this machine lets no test
    // mount. `mountAndTrash` answers nullopt when a mount of its own fails.
    static std::optional<std::string>
    inPrivateMounts(const std::function<std::optional<std::string>()>& mountAndTrash) {
        constexpr std::string_view noMounts = "no private volume";
        int channel[2];
        if (::pipe(channel) != 0)
            return std::nullopt;
        const pid_t child = ::fork();
        if (child < 0) {
            ::close(channel[0]);
            ::close(channel[1]);
            return std::nullopt;
        }
        if (child == 0) {
            ::close(channel[0]);
            std::optional<std::string> said;
            if (::unshare(CLONE_NEWNS) == 0 &&
                ::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) == 0)
                said = mountAndTrash();
            const std::string text = said.value_or(std::string(noMounts));
            [[maybe_unused]] auto written = ::write(channel[1], text.data(), text.size());
            ::_exit(0);
        }
        ::close(channel[1]);
        const std::string said = testing::Waiting::forEndOfOutput(channel[0]).value_or("");
        ::close(channel[0]);
        testing::Waiting::forChildEnd(child, "the trash on a volume of its own");
        if (said == noMounts)
            return std::nullopt;
        return said;
    }

    // What trashing `item` answered, and the first line of the item afterwards.
    static std::string trashAndRead(const std::string& item) {
        const auto result = Trash::moveToTrash(item);
        std::ifstream kept(item);
        std::string contents;
        std::getline(kept, contents);
        return result.error.value_or("moved") + "|" + contents;
    }
};

TEST_F(TrashTest, TrashedItemHasInfoNamingItsPathAndDate) {
    // Far from UTC, so a date written in UTC instead of local time cannot pass.
    setenv("TZ", "VLT-5:30", 1);
    ::tzset();
    writeFile(path("docs/my report%.txt"), "text");
    time_t before = std::time(nullptr);
    auto result = Trash::moveToTrash(path("docs/my report%.txt"));
    time_t after = std::time(nullptr);
    ASSERT_EQ(result.error, std::nullopt);
    EXPECT_EQ(result.trashedPath, homeTrash() + "/files/my report%.txt");
    EXPECT_EQ(readFile(homeTrash() + "/files/my report%.txt"), "text");
    EXPECT_FALSE(exists(path("docs/my report%.txt")));

    auto keys = infoKeys(readFile(homeTrash() + "/info/my report%.txt.trashinfo"));
    EXPECT_EQ(keys["Path"], path("docs/my%20report%25.txt"));
    time_t deleted = parseDeletionDate(keys["DeletionDate"]);
    EXPECT_GE(deleted, before - 1);
    EXPECT_LE(deleted, after + 1);
}

TEST_F(TrashTest, SameNamesGetTheirOwnPlaces) {
    writeFile(path("a/notes.txt"), "first");
    writeFile(path("b/notes.txt"), "second");
    writeFile(path("c/.profile"), "third");
    auto first = Trash::moveToTrash(path("a/notes.txt"));
    auto second = Trash::moveToTrash(path("b/notes.txt/"));
    ASSERT_TRUE(first.trashedPath && second.trashedPath);
    EXPECT_NE(*first.trashedPath, *second.trashedPath);
    EXPECT_EQ(readFile(*first.trashedPath), "first");
    EXPECT_EQ(readFile(*second.trashedPath), "second");
    EXPECT_EQ(listFolder(homeTrash() + "/info"),
              (std::vector<std::string>{"notes.2.txt.trashinfo", "notes.txt.trashinfo"}));
    EXPECT_EQ(infoKeys(readFile(homeTrash() + "/info/notes.2.txt.trashinfo"))["Path"], path("b/notes.txt"));
    EXPECT_EQ(Trash::moveToTrash(path("c/.profile")).trashedPath, homeTrash() + "/files/.profile");
}

TEST_F(TrashTest, ABatchNumbersRepeatedNamesOnAndFindsATrashThatWentAway) {
    for (const char* folder : {"a", "b", "c", "d"})
        writeFile(path(std::string(folder) + "/notes.txt"), folder);
    const TrashBatch batch;
    EXPECT_EQ(Trash::moveToTrash(path("a/notes.txt")).trashedPath, homeTrash() + "/files/notes.txt");
    EXPECT_EQ(Trash::moveToTrash(path("b/notes.txt")).trashedPath, homeTrash() + "/files/notes.2.txt");
    // A name freed meanwhile is not probed again within the batch; the next number is taken.
    std::filesystem::remove(homeTrash() + "/info/notes.txt.trashinfo");
    EXPECT_EQ(Trash::moveToTrash(path("c/notes.txt")).trashedPath, homeTrash() + "/files/notes.3.txt");
    // The Trash the batch found is emptied away whole: it is made again.
    std::filesystem::remove_all(homeTrash());
    const auto last = Trash::moveToTrash(path("d/notes.txt"));
    ASSERT_EQ(last.error, std::nullopt);
    EXPECT_EQ(readFile(*last.trashedPath), "d");
    EXPECT_TRUE(exists(homeTrash() + "/info/" + last.trashedPath->substr(last.trashedPath->rfind('/') + 1) +
                       ".trashinfo"));
    EXPECT_FALSE(exists(path("d/notes.txt")));
}

TEST_F(TrashTest, LinksAreTrashedAsLinks) {
    writeFile(path("target.txt"), "stays");
    ASSERT_EQ(::symlink(path("target.txt").c_str(), path("link").c_str()), 0);
    ASSERT_EQ(::symlink("/nowhere", path("dangling").c_str()), 0);
    EXPECT_EQ(Trash::moveToTrash(path("link")).error, std::nullopt);
    EXPECT_EQ(Trash::moveToTrash(path("dangling")).error, std::nullopt);
    EXPECT_EQ(readFile(path("target.txt")), "stays");
    EXPECT_EQ(listFolder(homeTrash() + "/files"), (std::vector<std::string>{"dangling", "link"}));
}

TEST_F(TrashTest, MissingItemsFailAndNothingIsCreatedForThem) {
    auto result = Trash::moveToTrash(path("missing"));
    EXPECT_EQ(result.trashedPath, std::nullopt);
    EXPECT_EQ(result.error, "No such file or directory");
    EXPECT_FALSE(Trash::moveToTrash("/").error == std::nullopt);
}

TEST_F(TrashTest, WhatIsInTheTrashAlreadyIsRefusedAndLeftAlone) {
    writeFile(path("docs/a.txt"), "a");
    const auto trashed = Trash::moveToTrash(path("docs/a.txt"));
    ASSERT_TRUE(trashed.trashedPath);
    const auto again = Trash::moveToTrash(*trashed.trashedPath);
    EXPECT_EQ(again.trashedPath, std::nullopt);
    EXPECT_EQ(again.error, "The item is in the Trash already");
    EXPECT_EQ(readFile(*trashed.trashedPath), "a");
    EXPECT_EQ(Trash::moveToTrash(homeTrash()).error, "The item is in the Trash already");
    EXPECT_TRUE(exists(homeTrash() + "/files"));
}

// A volume whose top folder cannot take a Trash folder: nothing is moved, and nothing is deleted in
// its stead. The volume is a tmpfs of a private mount namespace, so no other process sees it.
TEST_F(TrashTest, AVolumeWithoutATrashRefusesAndKeepsTheItem) {
    const std::string volume = path("volume");
    std::filesystem::create_directories(volume);
    const auto said = inPrivateMounts([&]() -> std::optional<std::string> {
        if (::mount("none", volume.c_str(), "tmpfs", 0, nullptr) != 0)
            return std::nullopt;
        std::ofstream(volume + "/b.txt") << "b";
        std::ofstream(volume + "/.Trash-" + std::to_string(::geteuid())) << "in the way";
        return trashAndRead(volume + "/b.txt");
    });
    if (!said)
        GTEST_SKIP() << "cannot mount a private volume here";
    EXPECT_EQ(*said, "There is no Trash on this volume that the item can be moved to|b");
}

// A read-only mount says so, whether it is a volume of its own or a read-only view of the home's
// file system (where the home Trash would be asked, and the move refused as crossing devices).
TEST_F(TrashTest, AnItemOnAReadOnlyMountIsRefusedAsReadOnly) {
    for (const bool bind : {true, false}) {
        SCOPED_TRACE(bind ? "read-only view of the home's file system" : "read-only volume");
        const std::string volume = path(bind ? "view" : "volume");
        const std::string original = path("original");
        std::filesystem::create_directories(volume);
        std::filesystem::create_directories(original);
        writeFile(original + "/b.txt", "b");
        const auto said = inPrivateMounts([&]() -> std::optional<std::string> {
            if (bind) {
                if (::mount(original.c_str(), volume.c_str(), nullptr, MS_BIND, nullptr) != 0 ||
                    ::mount(nullptr, volume.c_str(), nullptr, MS_REMOUNT | MS_BIND | MS_RDONLY, nullptr) != 0)
                    return std::nullopt;
            } else {
                if (::mount("none", volume.c_str(), "tmpfs", 0, nullptr) != 0)
                    return std::nullopt;
                std::ofstream(volume + "/b.txt") << "b";
                if (::mount(nullptr, volume.c_str(), nullptr, MS_REMOUNT | MS_RDONLY, nullptr) != 0)
                    return std::nullopt;
            }
            return trashAndRead(volume + "/b.txt");
        });
        if (!said)
            GTEST_SKIP() << "cannot mount a private volume here";
        EXPECT_EQ(*said, "Read-only file system|b");
        EXPECT_EQ(readFile(original + "/b.txt"), "b");
        // Nothing claimed a place in the home Trash either.
        EXPECT_TRUE(!exists(homeTrash() + "/info") || listFolder(homeTrash() + "/info").empty());
        std::filesystem::remove_all(original);
    }
}

TEST_F(TrashTest, OtherVolumesUseTheirOwnTrash) {
    OtherVolumeFolder other;
    if (!other.isOnAnotherVolumeThan(root()))
        GTEST_SKIP() << "no second file system";
    const std::string expected =
        std::filesystem::path(other.path()).parent_path().string() + "/.Trash-" + std::to_string(::geteuid());
    const bool trashWasThere = exists(expected);
    auto trash = Trash::trashFolderFor(other.path());
    ASSERT_EQ(trash, expected);
    const std::string top = std::filesystem::path(*trash).parent_path();
    writeFile(other.path() + "/scratch.txt", "on tmpfs");

    auto result = Trash::moveToTrash(other.path() + "/scratch.txt");
    ASSERT_EQ(result.error, std::nullopt);
    ASSERT_TRUE(result.trashedPath);
    EXPECT_EQ(readFile(*result.trashedPath), "on tmpfs");
    const std::string trashedName = std::filesystem::path(*result.trashedPath).filename();
    const std::string infoPath = *trash + "/info/" + trashedName + ".trashinfo";
    // Relative to the volume's top, so the entry survives another mount point.
    EXPECT_EQ(infoKeys(readFile(infoPath))["Path"], other.path().substr(top.size() + 1) + "/scratch.txt");
    EXPECT_FALSE(exists(homeTrash() + "/files/scratch.txt"));

    std::error_code ignored;
    std::filesystem::remove(*result.trashedPath, ignored);
    std::filesystem::remove(infoPath, ignored);
    if (!trashWasThere)
        std::filesystem::remove_all(*trash, ignored);
}

// What the next start reads of a trash job that never ended: where each of its items lies, the newest
// when an original was trashed more than once, only what was trashed since the job began, and the
// names claimed for an item that never arrived.
TEST_F(TrashTest, FindsWhereTrashedOriginalsLieSinceAMoment) {
    setenv("TZ", "VLT-5:30", 1);
    ::tzset();
    writeFile(path("docs/old.txt"), "earlier");
    ASSERT_TRUE(Trash::moveToTrash(path("docs/old.txt")).trashedPath);
    // Only whole seconds are kept: the job below begins a second after the earlier trashing.
    const std::string earlierInfo = homeTrash() + "/info/old.txt.trashinfo";
    std::string text = readFile(earlierInfo);
    text.replace(text.find("DeletionDate=") + 13, 4, "2001");
    writeFile(earlierInfo, text);

    const std::time_t since = std::time(nullptr);
    writeFile(path("docs/old.txt"), "later");
    writeFile(path("docs/a b%.txt"), "a");
    writeFile(path("docs/stays.txt"), "s");
    const auto later = Trash::moveToTrash(path("docs/old.txt"));
    const auto spaced = Trash::moveToTrash(path("docs/a b%.txt"));
    ASSERT_TRUE(later.trashedPath && spaced.trashedPath);
    // A name claimed for an item the trasher never moved.
    writeFile(homeTrash() + "/info/stays.txt.trashinfo",
              "[Trash Info]\nPath=" + path("docs/stays.txt") + "\nDeletionDate=2999-01-01T00:00:00\n");

    // Names claimed and left empty: the trasher ended before writing what they stand for. Each is
    // known by the name it was numbered from; one from before the job, or of an item that arrived, or
    // of no original asked for, is not the job's.
    const auto claim = [&](const std::string& name) { writeFile(homeTrash() + "/info/" + name, ""); };
    for (const char* name : {"stays.2.txt.trashinfo", "notes.trashinfo", "notes.12.trashinfo",
                             "v1.2.3.tar.trashinfo", "unasked.txt.trashinfo", "early.txt.trashinfo"})
        claim(name);
    const std::string earlyClaim = homeTrash() + "/info/early.txt.trashinfo";
    const struct timespec before[2] = {{since - 100, 0}, {since - 100, 0}};
    ASSERT_EQ(::utimensat(AT_FDCWD, earlyClaim.c_str(), before, 0), 0);
    writeFile(path("docs/arrived.txt"), "x");
    const auto arrived = Trash::moveToTrash(path("docs/arrived.txt"));
    ASSERT_TRUE(arrived.trashedPath);
    writeFile(homeTrash() + "/info/arrived.txt.trashinfo", "");

    const auto found = Trash::find({path("docs/old.txt"), path("docs/a b%.txt"), path("docs/stays.txt"),
                                    path("docs/never.txt"), path("docs/notes"), path("docs/v1.2.tar"),
                                    path("docs/early.txt"), path("docs/arrived.txt")},
                                   since - 1);
    EXPECT_EQ(found.trashedPaths,
              (std::map<std::string, std::string>{{path("docs/old.txt"), *later.trashedPath},
                                                  {path("docs/a b%.txt"), *spaced.trashedPath}}));
    auto orphans = found.orphanInfoFiles;
    for (auto& [original, infoFiles] : orphans)
        std::sort(infoFiles.begin(), infoFiles.end());
    EXPECT_EQ(orphans,
              (std::map<std::string, std::vector<std::string>>{
                  {path("docs/stays.txt"),
                   {homeTrash() + "/info/stays.2.txt.trashinfo", homeTrash() + "/info/stays.txt.trashinfo"}},
                  {path("docs/notes"),
                   {homeTrash() + "/info/notes.12.trashinfo", homeTrash() + "/info/notes.trashinfo"}},
                  {path("docs/v1.2.tar"), {homeTrash() + "/info/v1.2.3.tar.trashinfo"}}}));
}

TEST_F(TrashTest, RestorePutsTheItemBackAndDropsItsRecord) {
    writeFile(path("docs/report.txt"), "mine");
    const auto trashed = Trash::moveToTrash(path("docs/report.txt"));
    ASSERT_TRUE(trashed.trashedPath);
    EXPECT_EQ(Trash::folderHolding(*trashed.trashedPath), homeTrash());
    EXPECT_EQ(Trash::restore(*trashed.trashedPath, path("docs/report.txt")), std::nullopt);
    EXPECT_EQ(readFile(path("docs/report.txt")), "mine");
    EXPECT_TRUE(listFolder(homeTrash() + "/info").empty());
    EXPECT_TRUE(listFolder(homeTrash() + "/files").empty());

    // Never over something that took the name meanwhile: the item stays in the Trash, its record too.
    const auto again = Trash::moveToTrash(path("docs/report.txt"));
    ASSERT_TRUE(again.trashedPath);
    writeFile(path("docs/report.txt"), "newer");
    EXPECT_NE(Trash::restore(*again.trashedPath, path("docs/report.txt")), std::nullopt);
    EXPECT_EQ(readFile(path("docs/report.txt")), "newer");
    EXPECT_EQ(readFile(*again.trashedPath), "mine");
    EXPECT_EQ(listFolder(homeTrash() + "/info"), (std::vector<std::string>{"report.txt.trashinfo"}));
}

} // namespace
} // namespace veltrip
