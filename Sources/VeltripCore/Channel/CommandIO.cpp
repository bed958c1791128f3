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
#include <sys/stat.h>
#include <unistd.h>

namespace veltrip::CommandIO {

namespace {

bool hasJsonExtension(const std::string& name) {
    // A leading dot makes a hidden name, not an extension ("." + "json" is no command file).
    return name.size() > 5 && name[0] != '.' && name.compare(name.size() - 5, 5, ".json") == 0;
}

enum class ReadResult { read, unreadable, leaveInPlace };

// A command is a few paths: anything much larger is not one, and reading it whole would stall the
// app and fill its memory.
constexpr off_t maxCommandBytes = 1 << 20;

// The queue folder is a door into the app: only the user's own regular files, not writable by others
// and not reached through a link, are taken in.
ReadResult readQueueFile(const std::string& path, std::string& bytes) {
    int fd = ::open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) {
        VTLog::write(fmt::format("queue: left {} in place: {}", path,
                                 errno == ELOOP ? "it is a symbolic link" : std::strerror(errno)));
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
        VTLog::write(fmt::format("queue: left {} in place: {}", path, refusal));
        return ReadResult::leaveInPlace;
    }
    if (info.st_size > maxCommandBytes) {
        ::close(fd);
        return ReadResult::unreadable;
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
            return ReadResult::unreadable;
        }
    }
    ::close(fd);
    return ReadResult::read;
}

} // namespace

std::string queueFileName(const VTCommand& command) {
    return fmt::format("{:020.6f}-{}.json", command.createdAt.unixSeconds(), command.id);
}

FileWrite::Result enqueueFromExtension(const VTCommand& command) {
    const std::string folder = SharedPaths::extensionWriteQueueDir();
    // A folder that cannot be made fails the write just after, which is what is reported.
    std::ignore = FileWrite::makeFolders(folder, 0700);
    auto written = FileWrite::atomically(folder + "/" + queueFileName(command), command.jsonData(), 0600);
    ringDoorbell();
    return written;
}

void ringDoorbell() {
    Doorbell::ring(SharedPaths::darwinDoorbell);
}

std::vector<VTCommand> drainForApp() {
    std::vector<VTCommand> commands;
    for (const auto& folder : SharedPaths::appReadQueueDirs()) {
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
            const ReadResult result = readQueueFile(path, bytes);
            if (result == ReadResult::leaveInPlace)
                continue;
            if (auto command = result == ReadResult::read ? VTCommand::fromJSONData(bytes) : std::nullopt)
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
