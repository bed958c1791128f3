#include "VeltripCore/Channel/CommandIO.h"

#include "VeltripCore/Channel/DoorbellBox.h"
#include "VeltripCore/Channel/SharedPaths.h"
#include "VeltripCore/Channel/VTLog.h"

#include "VeltripPlatform/Doorbell.h"
#include "VeltripPlatform/FileWrite.h"

#include <fmt/format.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <mutex>
#include <optional>
#include <set>
#include <string_view>
#include <sys/stat.h>
#include <unistd.h>

namespace veltrip::CommandIO {

namespace {

bool hasJsonExtension(const std::string& name) {
    // A leading dot makes a hidden name, not an extension ("." + "json" is no command file).
    return name.size() > 5 && name[0] != '.' && name.compare(name.size() - 5, 5, ".json") == 0;
}

enum class ReadResult { read, unreadable, tooLarge, leaveInPlace };

constexpr std::string_view takenSuffix = ".taken";

// What was refused once is not told again at every drain: by the file (its path, device and inode)
// and the reason.
std::mutex toldLock;
std::set<std::string> told;

bool tellOnce(const std::string& key) {
    std::lock_guard guard(toldLock);
    return told.insert(key).second;
}

void logRefusalOnce(const std::string& path, const struct stat* info, const std::string& refusal) {
    const std::string key = info ? fmt::format("{}\n{}:{}\n{}", path, info->st_dev, info->st_ino, refusal)
                                 : path + "\n" + refusal;
    if (tellOnce(key))
        VTLog::write(fmt::format("queue: left {} in place: {}", path, refusal));
}

// The queue folder is a door into the app: only the user's own regular files, not writable by others
// and not reached through a link, are taken in.
ReadResult readQueueFile(const std::string& path, std::string& bytes, off_t& size) {
    const auto opened = PrivateFolder::openOwnFile(path);
    if (opened.fd < 0) {
        logRefusalOnce(path, opened.statted ? &opened.info : nullptr, opened.refusal);
        return ReadResult::leaveInPlace;
    }
    const int fd = opened.fd;
    size = opened.info.st_size;
    if (std::size_t(opened.info.st_size) > maxCommandBytes) {
        ::close(fd);
        return ReadResult::tooLarge;
    }
    bytes.clear();
    bytes.reserve(std::size_t(opened.info.st_size));
    char buffer[65536];
    for (;;) {
        ssize_t got = ::read(fd, buffer, sizeof buffer);
        if (got < 0 && errno == EINTR)
            continue;
        if (got < 0) {
            int code = errno;
            ::close(fd);
            VTLog::write(fmt::format("queue: could not read {}, left for the next drain: {}", path,
                                     std::strerror(code)));
            return ReadResult::leaveInPlace;
        }
        if (got == 0)
            break;
        bytes.append(buffer, std::size_t(got));
        // A file still growing after the size was read.
        if (bytes.size() > maxCommandBytes) {
            ::close(fd);
            size = off_t(bytes.size());
            return ReadResult::tooLarge;
        }
    }
    ::close(fd);
    return ReadResult::read;
}

// The names of a usable queue folder's entries; none when the folder is refused or cannot be read.
std::optional<std::vector<std::string>> usableQueueEntries(const std::string& folder) {
    const auto checked = QueueFolder::prepare(folder, VTLog::write);
    if (checked.state == QueueFolder::State::refused) {
        if (tellOnce(folder + "\n" + checked.refusal))
            VTLog::write(fmt::format("queue: the folder {} is not used: {}", folder, checked.refusal));
        return std::nullopt;
    }
    DIR* listing = ::opendir(folder.c_str());
    if (listing == nullptr)
        return std::nullopt;
    std::vector<std::string> names;
    while (dirent* entry = ::readdir(listing))
        names.emplace_back(entry->d_name);
    ::closedir(listing);
    return names;
}

// Reads one command file: the command, or none when the file is left where it is for now; a file
// that is no readable command is deleted and noted in `dropped`.
std::optional<VTCommand> readCommandFile(const std::string& path, std::vector<Dropped>& dropped) {
    std::string bytes;
    off_t size = 0;
    const ReadResult result = readQueueFile(path, bytes, size);
    if (result == ReadResult::leaveInPlace)
        return std::nullopt;
    std::optional<VTCommand> command =
        result == ReadResult::read ? VTCommand::fromJSONData(bytes) : std::nullopt;
    if (command)
        return command;
    const std::string reason = result == ReadResult::tooLarge
                                   ? fmt::format("too large for a command ({} bytes)", size)
                                   : std::string("not a readable command");
    VTLog::write(fmt::format("queue: deleted {}: {}", path, reason));
    ::unlink(path.c_str());
    dropped.push_back({path, reason});
    return std::nullopt;
}

// The commands of the queue folders' files whose names `isCommandFile` takes, ordered by creation
// time, each with the file `keep` leaves it in; files that are no readable command are deleted.
Intake readQueueFolders(const std::function<bool(const std::string& name)>& isCommandFile,
                        const std::function<std::string(const std::string& path)>& keep) {
    Intake intake;
    for (const auto& folder : SharedPaths::appReadQueueDirs()) {
        const auto names = usableQueueEntries(folder);
        if (!names)
            continue;
        for (const auto& name : *names) {
            if (!isCommandFile(name))
                continue;
            const std::string path = folder + "/" + name;
            if (auto command = readCommandFile(path, intake.dropped))
                intake.taken.push_back({std::move(*command), keep(path)});
        }
    }
    std::stable_sort(intake.taken.begin(), intake.taken.end(), [](const Taken& a, const Taken& b) {
        return a.command.createdAt < b.command.createdAt;
    });
    return intake;
}

} // namespace

QueueFolder::Check QueueFolder::prepare(const std::string& folder, const Log& log) {
    return PrivateFolder::prepare(folder, log, "queue:");
}

std::string queueFileName(const VTCommand& command) {
    return fmt::format("{:020.6f}-{}.json", command.createdAt.unixSeconds(), command.id);
}

FileWrite::Result enqueueFromExtension(const VTCommand& command, const QueueFolder::Log& log) {
    auto written = write(command, SharedPaths::extensionWriteQueueDir(), log);
    ringDoorbell();
    return written;
}

FileWrite::Result write(const VTCommand& command, const std::string& folder, const QueueFolder::Log& log) {
    const std::string bytes = command.jsonData();
    if (bytes.size() > maxCommandBytes)
        return {false, fmt::format("the command is too large for the app to take in ({} bytes, at most {})",
                                   bytes.size(), maxCommandBytes)};
    // A folder that cannot be made is what the check just after reports.
    std::ignore = FileWrite::makeFolders(folder, 0700);
    const auto checked = QueueFolder::prepare(folder, log);
    if (checked.state == QueueFolder::State::missing)
        return {false, "the queue folder " + folder + " could not be made"};
    if (checked.state == QueueFolder::State::refused)
        return {false, "the queue folder " + folder + " is not used: " + checked.refusal};
    return FileWrite::atomically(folder + "/" + queueFileName(command), bytes, 0600);
}

void ringDoorbell() {
    Doorbell::ring(SharedPaths::darwinDoorbell);
}

Intake takeForApp() {
    return readQueueFolders(hasJsonExtension, [](const std::string& path) {
        std::string taken = path + std::string(takenSuffix);
        // Never left in the queue once read, where the next drain would take it a second time.
        if (::rename(path.c_str(), taken.c_str()) == 0)
            return taken;
        VTLog::write(fmt::format("queue: could not set {} aside until its job starts ({}); taken as it is",
                                 path, std::strerror(errno)));
        ::unlink(path.c_str());
        return std::string();
    });
}

Intake takenEarlier() {
    return readQueueFolders(
        [](const std::string& name) {
            return name.ends_with(takenSuffix) &&
                   hasJsonExtension(name.substr(0, name.size() - takenSuffix.size()));
        },
        [](const std::string& path) { return path; });
}

void release(const Taken& taken) {
    if (!taken.file.empty())
        ::unlink(taken.file.c_str());
}

FileWrite::Result putBack(const Taken& taken) {
    if (taken.file.empty())
        return {false, "it was not kept on the disk"};
    const std::string queued = taken.file.substr(0, taken.file.size() - takenSuffix.size());
    if (::rename(taken.file.c_str(), queued.c_str()) != 0)
        return {false, std::strerror(errno)};
    return {true, {}};
}

std::vector<VTCommand> drainForApp() {
    std::vector<VTCommand> commands;
    for (auto& taken : takeForApp().taken) {
        release(taken);
        commands.push_back(std::move(taken.command));
    }
    return commands;
}

void observeDoorbell(MainQueue& mainQueue, std::function<void()> handler) {
    DoorbellBox& box = DoorbellBox::shared();
    box.onRing = std::move(handler);
    box.listener.reset();
    box.listener = std::make_unique<Doorbell::Listener>(SharedPaths::darwinDoorbell, [&mainQueue] {
        mainQueue.async([] {
            if (auto& onRing = DoorbellBox::shared().onRing)
                onRing();
        });
    });
}

} // namespace veltrip::CommandIO
