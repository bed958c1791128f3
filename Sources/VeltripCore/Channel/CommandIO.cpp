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
#include <set>
#include <sys/stat.h>
#include <unistd.h>

namespace veltrip::CommandIO {

namespace {

bool hasJsonExtension(const std::string& name) {
    // A leading dot makes a hidden name, not an extension ("." + "json" is no command file).
    return name.size() > 5 && name[0] != '.' && name.compare(name.size() - 5, 5, ".json") == 0;
}

enum class ReadResult { read, unreadable, tooLarge, leaveInPlace };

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

// A command is a few paths: anything much larger is not one, and reading it whole would stall the
// app and fill its memory.
constexpr off_t maxCommandBytes = 1 << 20;

// The queue folder is a door into the app: only the user's own regular files, not writable by others
// and not reached through a link, are taken in.
ReadResult readQueueFile(const std::string& path, std::string& bytes, off_t& size) {
    int fd = ::open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) {
        logRefusalOnce(path, nullptr, errno == ELOOP ? "it is a symbolic link" : std::strerror(errno));
        return ReadResult::leaveInPlace;
    }
    struct stat info {};
    std::string refusal;
    if (::fstat(fd, &info) != 0)
        refusal = std::strerror(errno);
    else if (!S_ISREG(info.st_mode))
        refusal = "not a regular file";
    else if (info.st_uid != ::getuid())
        refusal = "owned by another user";
    else if (info.st_mode & S_IWOTH)
        refusal = "writable by others";
    if (!refusal.empty()) {
        ::close(fd);
        logRefusalOnce(path, &info, refusal);
        return ReadResult::leaveInPlace;
    }
    size = info.st_size;
    if (info.st_size > maxCommandBytes) {
        ::close(fd);
        return ReadResult::tooLarge;
    }
    bytes.clear();
    char buffer[8192];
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
        if (bytes.size() > std::size_t(maxCommandBytes)) {
            ::close(fd);
            size = off_t(bytes.size());
            return ReadResult::tooLarge;
        }
    }
    ::close(fd);
    return ReadResult::read;
}

QueueFolder::Check check(const std::string& folder) {
    struct stat info {};
    if (::lstat(folder.c_str(), &info) != 0) {
        const int code = errno;
        if (code == ENOENT)
            return {QueueFolder::State::missing, {}, 0};
        return {QueueFolder::State::refused, std::strerror(code), 0};
    }
    if (S_ISLNK(info.st_mode))
        return {QueueFolder::State::refused, "it is a symbolic link", 0};
    if (!S_ISDIR(info.st_mode))
        return {QueueFolder::State::refused, "it is not a folder", 0};
    if (info.st_uid != ::getuid())
        return {QueueFolder::State::refused, fmt::format("it is owned by another user (uid {})", info.st_uid),
                0};
    return {QueueFolder::State::usable, {}, info.st_mode & 07777};
}

} // namespace

QueueFolder::Check QueueFolder::prepare(const std::string& folder, const Log& log) {
    auto checked = check(folder);
    if (checked.state != State::usable || (checked.mode & (S_IWGRP | S_IWOTH)) == 0)
        return checked;
    // Others who may write in the folder may take a command out and put it back later: only the user
    // may.
    if (::chmod(folder.c_str(), 0700) != 0) {
        checked.state = State::refused;
        checked.refusal =
            fmt::format("it is writable by others (mode {:04o}) and could not be made private: {}",
                        checked.mode, std::strerror(errno));
        return checked;
    }
    if (log)
        log(fmt::format("queue: the folder {} was writable by others (mode {:04o}), set to 0700", folder,
                        checked.mode));
    checked.mode = 0700;
    return checked;
}

std::string queueFileName(const VTCommand& command) {
    return fmt::format("{:020.6f}-{}.json", command.createdAt.unixSeconds(), command.id);
}

FileWrite::Result enqueueFromExtension(const VTCommand& command, const QueueFolder::Log& log) {
    const std::string folder = SharedPaths::extensionWriteQueueDir();
    auto written = write(command, folder, log);
    ringDoorbell();
    return written;
}

FileWrite::Result write(const VTCommand& command, const std::string& folder, const QueueFolder::Log& log) {
    // A folder that cannot be made is what the check just after reports.
    std::ignore = FileWrite::makeFolders(folder, 0700);
    const auto checked = QueueFolder::prepare(folder, log);
    if (checked.state == QueueFolder::State::missing)
        return {false, "the queue folder " + folder + " could not be made"};
    if (checked.state == QueueFolder::State::refused)
        return {false, "the queue folder " + folder + " is not used: " + checked.refusal};
    return FileWrite::atomically(folder + "/" + queueFileName(command), command.jsonData(), 0600);
}

void ringDoorbell() {
    Doorbell::ring(SharedPaths::darwinDoorbell);
}

std::vector<VTCommand> drainForApp() {
    std::vector<VTCommand> commands;
    for (const auto& folder : SharedPaths::appReadQueueDirs()) {
        const auto checked = QueueFolder::prepare(folder, VTLog::write);
        if (checked.state == QueueFolder::State::refused) {
            if (tellOnce(folder + "\n" + checked.refusal))
                VTLog::write(fmt::format("queue: the folder {} is not used: {}", folder, checked.refusal));
            continue;
        }
        DIR* listing = ::opendir(folder.c_str());
        if (listing == nullptr)
            continue;
        std::vector<std::string> names;
        while (dirent* entry = ::readdir(listing))
            names.emplace_back(entry->d_name);
        ::closedir(listing);

        for (const auto& name : names) {
            if (!hasJsonExtension(name))
                continue;
            const std::string path = folder + "/" + name;
            std::string bytes;
            off_t size = 0;
            const ReadResult result = readQueueFile(path, bytes, size);
            if (result == ReadResult::leaveInPlace)
                continue;
            if (result == ReadResult::tooLarge)
                VTLog::write(
                    fmt::format("queue: deleted {}: too large for a command ({} bytes)", path, size));
            else if (auto command =
                         result == ReadResult::read ? VTCommand::fromJSONData(bytes) : std::nullopt)
                commands.push_back(std::move(*command));
            else
                VTLog::write(fmt::format("queue: deleted {}: not a readable command", path));
            ::unlink(path.c_str());
        }
    }
    std::stable_sort(commands.begin(), commands.end(),
                     [](const VTCommand& a, const VTCommand& b) { return a.createdAt < b.createdAt; });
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
