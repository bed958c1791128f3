/*
 * Checks the command queue between the menu program and the app: one side writes each command as a
 * JSON file into a folder, the other takes the files in by creation time. enqueueFromExtension()
 * writes, drainForApp() takes everything and leaves no taken file behind, and takeForApp() keeps
 * the files until release() or putBack(). The tests also cover which files and folders are
 * refused, what is logged about them, and the doorbell that wakes the app. They work on real files
 * under the fixture's home and share the queue folder within a test, so the order of steps there
 * matters.
 */
#include "ProgramPaths.h"
#include "TempHome.h"

#include "VeltripCore/Channel/CommandIO.h"
#include "VeltripCore/Channel/SharedPaths.h"
#include "VeltripCore/Channel/VTLog.h"

#include "VeltripPlatform/FileWrite.h"
#include "VeltripPlatform/PumpedMainQueue.h"

#include <gtest/gtest.h>

#include <fmt/format.h>

#include <dirent.h>
#include <filesystem>
#include <functional>
#include <sys/stat.h>
#include <unistd.h>

namespace veltrip {
namespace {

using testing::TempHome;

// Only the verb, the time and the id vary, as the tests tell commands apart by id and order them
// by time.
VTCommand command(VTCommand::Verb verb, double unixSeconds, std::string id) {
    return VTCommand(verb, {"/x"}, std::nullopt, std::nullopt, std::nullopt, std::nullopt, std::nullopt,
                     std::move(id), Date::fromUnix(unixSeconds));
}

std::vector<std::string> ids(const std::vector<VTCommand>& commands) {
    std::vector<std::string> out;
    for (const auto& c : commands)
        out.push_back(c.id);
    return out;
}

class CommandIOTest : public TempHome {
protected:
    // Dereferences the group folder without a check, so it is for tests where a group container is
    // available. The test without one spells out its path instead.
    std::string queue() const { return *SharedPaths::appGroupQueueDir(); }
    // Writes past enqueueFromExtension(), so a test can choose any file name and contents,
    // including ones the real writer would not produce.
    void put(const std::string& name, const std::string& contents) {
        writeFile(queue() + "/" + name, contents);
    }
};

TEST_F(CommandIOTest, EnqueueWritesAPrivateFolderAndTheDrainTakesCommandsByCreationTime) {
    // The later command is enqueued first, so coming out second shows that the time decides and
    // not the order of writing.
    EXPECT_TRUE(CommandIO::enqueueFromExtension(command(VTCommand::Verb::moveToTrash, 300, "late")).ok);
    EXPECT_TRUE(CommandIO::enqueueFromExtension(command(VTCommand::Verb::ping, 100, "early")).ok);

    struct stat folder {};
    ASSERT_EQ(::stat(queue().c_str(), &folder), 0);
    EXPECT_EQ(folder.st_mode & 0777, 0700u);
    // The name is the creation time, padded to 13 digits before the point and 6 after it, then the
    // id. With the padding, sorting by name also sorts by time: without it "300" would come before
    // "1000" only by luck of length.
    EXPECT_EQ(listFolder(queue()), (std::vector<std::string>{"0000000000100.000000-early.json",
                                                             "0000000000300.000000-late.json"}));

    auto drained = CommandIO::drainForApp();
    EXPECT_EQ(ids(drained), (std::vector<std::string>{"early", "late"}));
    EXPECT_EQ(drained[1].verb, VTCommand::Verb::moveToTrash);
    EXPECT_TRUE(listFolder(queue()).empty());
    EXPECT_TRUE(CommandIO::drainForApp().empty());
}

TEST_F(CommandIOTest, OrderComesFromCreatedAtNotFromTheFileName) {
    // The names sort as 30, 10, 20, so a drain that trusted them would return third, first,
    // second.
    put("a.json", command(VTCommand::Verb::ping, 30, "third").jsonData());
    put("b.json", command(VTCommand::Verb::ping, 10, "first").jsonData());
    put("c.json", command(VTCommand::Verb::ping, 20, "second").jsonData());
    EXPECT_EQ(ids(CommandIO::drainForApp()), (std::vector<std::string>{"first", "second", "third"}));
}

TEST_F(CommandIOTest, EqualTimesKeepListingOrder) {
    // The id repeats the file name, so the drained ids can be compared directly with a folder
    // listing.
    for (const char* name : {"m.json", "a.json", "z.json", "q.json"})
        put(name, command(VTCommand::Verb::ping, 5, name).jsonData());
    // Read with readdir and left unsorted, before the drain removes the files. Commands with equal
    // times must come out in this same order, which needs a sort that keeps ties in place.
    std::vector<std::string> listing;
    DIR* dir = ::opendir(queue().c_str());
    while (dirent* entry = ::readdir(dir)) {
        std::string name = entry->d_name;
        if (name != "." && name != "..")
            listing.push_back(name);
    }
    ::closedir(dir);
    EXPECT_EQ(ids(CommandIO::drainForApp()), listing);
}

TEST_F(CommandIOTest, OnlyLowerCaseJsonFilesAreTakenAndOthersSurvive) {
    put("note.txt", "keep me");
    // A perfectly readable command, so its upper-case ending is the sole reason it is left alone.
    put("SHOUT.JSON", command(VTCommand::Verb::ping, 1, "upper").jsonData());
    put("ok.json", command(VTCommand::Verb::ping, 1, "ok").jsonData());
    EXPECT_EQ(ids(CommandIO::drainForApp()), (std::vector<std::string>{"ok"}));
    EXPECT_EQ(listFolder(queue()), (std::vector<std::string>{"SHOUT.JSON", "note.txt"}));
}

TEST_F(CommandIOTest, UndecodableFilesAreDeletedWithALogLineAndDoNotBlockOthers) {
    // A readable command padded past the size bound: its size alone decides.
    const std::string oversized = command(VTCommand::Verb::moveToTrash, 1, "big").jsonData() +
                                  std::string(CommandIO::maxCommandBytes + 1, ' ');
    // Each file fails in its own way: missing members, a verb or app kind that is not known, bytes
    // that are not JSON, and no bytes at all.
    const std::pair<std::string, std::string> bad[] = {
        {"empty-object.json", "{}"},
        {"unknown-verb.json", R"({"id":"x","verb":"dance","paths":[],"createdAt":1})"},
        {"app-kind-3.json", R"({"id":"x","verb":"openHere","paths":[],"createdAt":1,"appKind":3})"},
        {"garbage.json", "\x01\x02 not json"},
        {"empty-file.json", ""},
    };
    for (const auto& [name, contents] : bad)
        put(name, contents);
    put("oversized.json", oversized);
    put("good.json", command(VTCommand::Verb::ping, 1, "good").jsonData());

    EXPECT_EQ(ids(CommandIO::drainForApp()), (std::vector<std::string>{"good"}));
    // Unreadable files are deleted, not left, or they would be met again at every drain.
    EXPECT_TRUE(listFolder(queue()).empty());
    const std::string log = readFile(VTLog::logFilePath());
    for (const auto& [name, contents] : bad)
        EXPECT_NE(log.find("queue: deleted " + queue() + "/" + name + ": not a readable command"),
                  std::string::npos)
            << name;
    // Too large to be read at all: said so, with its size.
    EXPECT_NE(log.find(fmt::format("queue: deleted {}/oversized.json: too large for a command ({} bytes)",
                                   queue(), oversized.size())),
              std::string::npos)
        << log;
}

TEST_F(CommandIOTest, FilesThatAreNotTheUsersOwnPlainFilesStayInPlace) {
    // The target holds a valid command and lies outside the queue, so following the link would
    // wrongly yield a command to run.
    const std::string target = path("elsewhere.json");
    writeFile(target, command(VTCommand::Verb::moveToTrash, 1, "linked").jsonData());
    EXPECT_TRUE(FileWrite::makeFolders(queue(), 0700).ok);
    ASSERT_EQ(::symlink(target.c_str(), (queue() + "/link.json").c_str()), 0);
    put("open.json", command(VTCommand::Verb::moveToTrash, 1, "open").jsonData());
    // Set with chmod because the umask can take bits away from the mode given when a file is
    // created.
    ASSERT_EQ(::chmod((queue() + "/open.json").c_str(), 0666), 0);
    ASSERT_EQ(::mkdir((queue() + "/folder.json").c_str(), 0700), 0);
    // Giving a file to another user needs root, so the foreign file is made, and checked, only
    // then.
    bool canChown = ::geteuid() == 0;
    if (canChown) {
        put("foreign.json", command(VTCommand::Verb::moveToTrash, 1, "foreign").jsonData());
        ASSERT_EQ(::chown((queue() + "/foreign.json").c_str(), 65534, 65534), 0);
    }

    EXPECT_TRUE(CommandIO::drainForApp().empty());
    EXPECT_TRUE(exists(queue() + "/link.json"));
    EXPECT_TRUE(exists(queue() + "/open.json"));
    EXPECT_TRUE(exists(queue() + "/folder.json"));
    // Neither the link nor the file it points to may be deleted.
    EXPECT_TRUE(exists(target));
    const std::string log = readFile(VTLog::logFilePath());
    EXPECT_NE(log.find("queue: left " + queue() + "/link.json in place: it is a symbolic link"),
              std::string::npos);
    EXPECT_NE(log.find("queue: left " + queue() + "/open.json in place: writable by others"),
              std::string::npos);
    EXPECT_NE(log.find("queue: left " + queue() + "/folder.json in place: not a regular file"),
              std::string::npos);
    if (canChown) {
        EXPECT_TRUE(exists(queue() + "/foreign.json"));
        EXPECT_NE(log.find("foreign.json in place: owned by another user"), std::string::npos);
    }

    // Each refusal is told once, not again at every drain.
    EXPECT_TRUE(CommandIO::drainForApp().empty());
    const std::string again = readFile(VTLog::logFilePath());
    for (const char* name : {"link.json", "open.json", "folder.json", "foreign.json"}) {
        const std::string line = queue() + "/" + name + " in place:";
        const auto first = again.find(line);
        // Passes when the line is absent, as for foreign.json without root, or when a search
        // starting just past its first occurrence finds no second one.
        EXPECT_EQ(first == std::string::npos || again.find(line, first + 1) == std::string::npos, true)
            << name;
    }
}

// The queue folder is used by both sides only when it is a real folder of the user's own; one that
// others may write in is made private first. A case per state the folder may be found in.
TEST_F(CommandIOTest, TheQueueFolderIsUsedOnlyWhenItIsTheUsersOwn) {
    struct Case {
        const char* name;
        // Puts the queue path into the state under test; it starts from nothing, since the loop
        // removes what the previous case left.
        std::function<void(const std::string& folder)> make;
        bool usable;
        const char* line; // what the app's log says, or the refusal the menu program gets
    };
    const std::string elsewhere = path("elsewhere");
    const Case cases[] = {
        {"open to all",
         [](const std::string& folder) {
             ASSERT_TRUE(FileWrite::makeFolders(folder, 0700).ok);
             ASSERT_EQ(::chmod(folder.c_str(), 0777), 0);
         },
         true, "was writable by others (mode 0777), set to 0700"},
        {"group-writable",
         [](const std::string& folder) {
             ASSERT_TRUE(FileWrite::makeFolders(folder, 0700).ok);
             ASSERT_EQ(::chmod(folder.c_str(), 0770), 0);
         },
         true, "was writable by others (mode 0770), set to 0700"},
        {"a link to a folder",
         [&](const std::string& folder) {
             ASSERT_TRUE(FileWrite::makeFolders(elsewhere, 0700).ok);
             // Creates just the parent, because the last component has to be the link itself.
             ASSERT_TRUE(FileWrite::makeFolders(folder.substr(0, folder.rfind('/')), 0700).ok);
             ASSERT_EQ(::symlink(elsewhere.c_str(), folder.c_str()), 0);
         },
         false, "is not used: it is a symbolic link"},
        {"a file", [](const std::string& folder) { writeFile(folder, "not a folder"); }, false,
         "is not used: it is not a folder"},
        {"another user's",
         [](const std::string& folder) {
             ASSERT_TRUE(FileWrite::makeFolders(folder, 0700).ok);
             if (::geteuid() == 0) {
                 ASSERT_EQ(::chown(folder.c_str(), 65534, 65534), 0);
             }
         },
         false, "is not used: it is owned by another user (uid 65534)"},
    };
    for (const auto& each : cases) {
        SCOPED_TRACE(each.name);
        if (std::string(each.name) == "another user's" && ::geteuid() != 0)
            continue;
        // remove_all deletes a link and not what it points to, so the folder behind the link needs
        // its own call.
        std::filesystem::remove_all(queue());
        std::filesystem::remove_all(elsewhere);
        each.make(queue());
        std::vector<std::string> told;
        // The callback stands for the menu program's own reporting, kept apart from the app's log,
        // which is read after the drain.
        const auto sent =
            CommandIO::enqueueFromExtension(command(VTCommand::Verb::ping, 1, each.name),
                                            [&](const std::string& line) { told.push_back(line); });
        const auto drained = CommandIO::drainForApp();
        const std::string log = readFile(VTLog::logFilePath());
        if (each.usable) {
            EXPECT_TRUE(sent.ok) << sent.error;
            EXPECT_EQ(ids(drained), std::vector<std::string>{each.name});
            struct stat info {};
            ASSERT_EQ(::stat(queue().c_str(), &info), 0);
            // The wider mask also takes in the set-id and sticky bits, so the mode must be exactly
            // 0700.
            EXPECT_EQ(info.st_mode & 07777, 0700u);
            // The writer meets the folder first and repairs it, so the notice goes to its
            // callback, once.
            ASSERT_EQ(told.size(), 1u);
            EXPECT_EQ(told[0], "queue: the folder " + queue() + " " + each.line);
        } else {
            EXPECT_FALSE(sent.ok);
            // Both sides give the same reason behind different openings: the writer returns it as
            // its error, the app logs it. The log grows over all cases, but the reasons of the
            // refused ones differ, so an earlier line cannot satisfy a later check.
            EXPECT_EQ(sent.error, "the queue folder " + queue() + " " + each.line);
            EXPECT_TRUE(drained.empty());
            EXPECT_NE(log.find("queue: the folder " + queue() + " " + each.line), std::string::npos) << log;
            EXPECT_TRUE(listFolder(elsewhere).empty()) << "nothing is written through the link";
        }
    }
}

// A folder that was never made is the normal state before the first command, so it gives an empty
// result.
TEST_F(CommandIOTest, AMissingQueueFolderDrainsToNothing) {
    EXPECT_FALSE(exists(queue()));
    EXPECT_TRUE(CommandIO::drainForApp().empty());
}

TEST_F(CommandIOTest, WithoutAGroupContainerBothSidesUseTheExtensionsOwnFolder) {
    // Must be set before the paths are asked for below, since it is what makes them fall back to
    // the extension's own folder.
    setenv("VELTRIP_NO_GROUP_CONTAINER", "1", 1);
    const std::string ownQueue = path("home/.local/share/Containers/com.olvane.veltrip.Extension/Data/queue");
    EXPECT_EQ(SharedPaths::extensionWriteQueueDir(), ownQueue);
    // Writer and reader must agree on this one folder, or commands would be written where the app
    // does not look.
    EXPECT_EQ(SharedPaths::appReadQueueDirs(), std::vector<std::string>{ownQueue});
    EXPECT_TRUE(CommandIO::enqueueFromExtension(command(VTCommand::Verb::ping, 1, "fallback")).ok);
    EXPECT_EQ(listFolder(ownQueue).size(), 1u);
    EXPECT_EQ(ids(CommandIO::drainForApp()), (std::vector<std::string>{"fallback"}));
}

TEST_F(CommandIOTest, ACommandFromAnotherProcessIsDrainedAfterTheDoorbell) {
    // Nothing reaches the handler until this queue is pumped, so the test decides when it runs and
    // needs no lock around received.
    PumpedMainQueue main;
    std::vector<VTCommand> received;
    int firstHandlerCalls = 0;
    CommandIO::observeDoorbell(main, [&] { ++firstHandlerCalls; });
    // Observing again replaces the handler.
    CommandIO::observeDoorbell(main, [&] {
        EXPECT_TRUE(main.isMainThread());
        for (auto& c : CommandIO::drainForApp())
            received.push_back(c);
    });

    // A real second process writes the command and rings, with both handlers already registered.
    // The arguments are the verb, the id, the creation time in Unix seconds and the paths.
    auto result = testing::runProcess({VELTRIP_TEST_HELPER, "enqueue", "copyToDesktop", "FROM-HELPER",
                                       "1700000000", "/tmp/one", "/tmp/two"});
    ASSERT_EQ(result.exitCode, 0) << result.output;
    // Waits for the command itself and not just for a ring; the ten seconds are an upper limit
    // that ends the test if nothing arrives.
    ASSERT_TRUE(main.pumpUntil([&] { return !received.empty(); }, std::chrono::seconds(10)));
    EXPECT_EQ(received[0].id, "FROM-HELPER");
    EXPECT_EQ(received[0].verb, VTCommand::Verb::copyToDesktop);
    EXPECT_EQ(received[0].paths, (std::vector<std::string>{"/tmp/one", "/tmp/two"}));
    EXPECT_EQ(firstHandlerCalls, 0);
}

// A command taken in stays on the disk, out of the queue's way, until its job has started or it will
// not run: a drain never takes it again, a put-back queues it again, and a later start finds what an
// earlier one took and never let go, in creation order.
TEST_F(CommandIOTest, ATakenCommandStaysOnTheDiskUntilItIsReleased) {
    // Enqueued as 30, 10, 20, so taken[0], [1] and [2] below are a, b and c.
    for (const auto& [time, id] :
         std::vector<std::pair<double, std::string>>{{30, "c"}, {10, "a"}, {20, "b"}})
        ASSERT_TRUE(CommandIO::enqueueFromExtension(command(VTCommand::Verb::moveToTrash, time, id)).ok);
    auto intake = CommandIO::takeForApp();
    ASSERT_EQ(intake.taken.size(), 3u);
    EXPECT_TRUE(intake.dropped.empty());
    EXPECT_EQ(intake.taken[0].command.id, "a");
    // Taking renames the file. With ".taken" at the end it no longer ends in ".json", which is why
    // the next take passes over it while the file count stays at three.
    EXPECT_EQ(intake.taken[0].file, queue() + "/0000000000010.000000-a.json.taken");
    EXPECT_EQ(listFolder(queue()).size(), 3u);
    EXPECT_TRUE(CommandIO::takeForApp().taken.empty()) << "taken once";

    // The three commands now part ways: a is released and its file goes, c is put back under its
    // old name, and b stays taken.
    CommandIO::release(intake.taken[0]);
    EXPECT_FALSE(exists(intake.taken[0].file));
    ASSERT_TRUE(CommandIO::putBack(intake.taken[2]).ok);
    EXPECT_TRUE(exists(queue() + "/0000000000030.000000-c.json"));

    // Finds b alone, as a is gone and c is an ordinary queue file again. The record it returns
    // names the same file and can be put back like a fresh one.
    const auto earlier = CommandIO::takenEarlier();
    ASSERT_EQ(earlier.taken.size(), 1u);
    EXPECT_EQ(earlier.taken[0].command.id, "b");
    EXPECT_EQ(earlier.taken[0].file, intake.taken[1].file);
    ASSERT_TRUE(CommandIO::putBack(earlier.taken[0]).ok);
    // b has time 20 and c has 30, so b leads although it was put back last.
    EXPECT_EQ(ids(CommandIO::drainForApp()), (std::vector<std::string>{"b", "c"}));
    EXPECT_TRUE(listFolder(queue()).empty());
}

// A file deleted without being run is reported to the caller (which tells the user), not only logged.
TEST_F(CommandIOTest, FilesDeletedWithoutRunningAreReported) {
    put("garbage.json", "not json");
    put("ok.json", command(VTCommand::Verb::ping, 1, "ok").jsonData());
    const auto intake = CommandIO::takeForApp();
    ASSERT_EQ(intake.taken.size(), 1u);
    ASSERT_EQ(intake.dropped.size(), 1u);
    // The path is the one the file had in the queue, and the reason is the same wording the log
    // uses.
    EXPECT_EQ(intake.dropped[0].path, queue() + "/garbage.json");
    EXPECT_EQ(intake.dropped[0].reason, "not a readable command");
}

// The menu program never writes a command the app would not take in: it says why instead.
TEST_F(CommandIOTest, ACommandTooLargeToTakeInIsNotWritten) {
    auto large = command(VTCommand::Verb::moveToTrash, 1, "large");
    // Each path has 4095 characters and two quotes in the JSON, so more than 4096 bytes. With
    // maxCommandBytes / 4096 + 1 of them the total is over the limit whatever its value, even when
    // the division rounds down.
    large.paths.assign(CommandIO::maxCommandBytes / 4096 + 1, "/" + std::string(4094, 'p'));
    const auto written = CommandIO::enqueueFromExtension(large);
    EXPECT_FALSE(written.ok);
    EXPECT_TRUE(written.error.starts_with("the command is too large for the app to take in"))
        << written.error;
    // Holds whether the folder was never made or was made and left empty; what counts is that no
    // file was written.
    EXPECT_FALSE(exists(queue()) && !listFolder(queue()).empty());
}

} // namespace
} // namespace veltrip
