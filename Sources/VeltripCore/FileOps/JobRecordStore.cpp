/*
 * Keeps one JSON file per running job, named by the job's id, and reads back at the next start
 * those that were left. RecordedJob writes its file through `write` and removes it on destruction,
 * so a job cut short leaves its file for `leftBehind` to find. Entries that fail a check there are
 * renamed out of the way, not deleted. JobOrigin objects form a per-thread stack, through which a
 * successful write lets go of the menu command behind the job.
 */
#include "VeltripCore/FileOps/JobRecordStore.h"

#include "VeltripCore/Channel/SharedPaths.h"
#include "VeltripCore/Channel/VTLog.h"
#include "VeltripCore/Foundation/Uuid.h"

#include "VeltripPlatform/PrivateFolder.h"

#include <fmt/format.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <unistd.h>
#include <utility>

namespace veltrip::JobRecordStore {

namespace {

constexpr std::string_view recordSuffix = ".json";
constexpr std::string_view asideSuffix = ".unreadable";
// A record lists every item of its job: a large job makes a large one.
constexpr std::size_t maximumRecordBytes = std::size_t(1) << 30;

// Top of this thread's stack of origins; each JobOrigin keeps the one below it in `outer_`.
thread_local JobOrigin* currentOrigin = nullptr;

// Flushing a file does not cover its directory entry, so a new or removed name needs the folder
// itself flushed to outlast a power loss. A failure here is not reported to the caller.
void flushFolder(const std::string& path) {
    const int fd = ::open(path.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0)
        return;
    ::fsync(fd);
    ::close(fd);
}

// Out of the way under "<path>.unreadable" (numbered when that is taken), never replacing anything;
// the name it took, or why it could not be moved.
std::pair<bool, std::string> setAside(const std::string& path) {
    const std::string base = path + std::string(asideSuffix);
    // For a.json the names tried are a.json.unreadable, then a.json.unreadable-2, then
    // a.json.unreadable-3. The test for a taken name and the rename are one step in the kernel, so
    // only EEXIST goes on to the next number; another error ends the loop.
    for (int number = 1;; ++number) {
        const std::string target = number == 1 ? base : fmt::format("{}-{}", base, number);
        if (::renameat2(AT_FDCWD, path.c_str(), AT_FDCWD, target.c_str(), RENAME_NOREPLACE) == 0)
            return {true, target};
        if (errno != EEXIST)
            return {false, std::strerror(errno)};
    }
}

void setAsideWithLine(const std::string& path, const std::string& what, Found& found) {
    const auto [moved, text] = setAside(path);
    VTLog::write(moved ? fmt::format("recovery: {}, set aside as \"{}\"", what, text)
                       : fmt::format("recovery: {} and could not be set aside ({})", what, text));
    found.setAside.push_back(path);
}

// The whole of an open record, into a text with room to read it in place.
bool readAll(int fd, std::size_t size, std::string& bytes) {
    if (size > maximumRecordBytes)
        return false;
    bytes.reserve(size + 16);
    char buffer[1 << 16];
    for (;;) {
        const ssize_t got = ::read(fd, buffer, sizeof buffer);
        if (got < 0 && errno == EINTR)
            continue;
        if (got < 0)
            return false;
        if (got == 0)
            return true;
        bytes.append(buffer, std::size_t(got));
        // The size passed in was taken before reading, so a file that has grown since is caught by
        // the bytes actually read.
        if (bytes.size() > maximumRecordBytes)
            return false;
    }
}

} // namespace

std::string folder() {
    return SharedPaths::appSupportDir() + "/jobs";
}

std::string filePath(const std::string& id) {
    return folder() + "/" + id + std::string(recordSuffix);
}

// Encoding comes first, so a record that does not encode leaves the disk untouched. The folder is
// made before it is checked, and the file is written only once the check finds it usable.
FileWrite::Result write(const JobRecord& record) {
    const auto bytes = record.jsonData();
    if (!bytes)
        return {false, "the record does not encode"};
    if (auto made = FileWrite::makeFolders(folder(), 0700); !made.ok)
        return made;
    if (const auto checked = PrivateFolder::prepare(folder(), VTLog::write, "job record:");
        checked.state != PrivateFolder::State::usable)
        return {false, "the folder " + folder() + " is not used: " + checked.refusal};
    auto written = FileWrite::atomically(filePath(record.id), *bytes, 0600);
    if (written.ok)
        flushFolder(folder());
    return written;
}

void remove(const std::string& id) {
    if (::unlink(filePath(id).c_str()) == 0)
        flushFolder(folder());
}

Found leftBehind() {
    Found found;
    const std::string jobs = folder();
    const auto checked = PrivateFolder::prepare(jobs, VTLog::write, "recovery:");
    if (checked.state == PrivateFolder::State::missing)
        return found;
    if (checked.state == PrivateFolder::State::refused) {
        setAsideWithLine(jobs, "the job records folder " + jobs + " is not used (" + checked.refusal + ")",
                         found);
        return found;
    }
    DIR* listing = ::opendir(jobs.c_str());
    if (!listing)
        return found;
    // Names are gathered before any file is renamed, since readdir need not give a steady view of
    // a folder that changes during the listing.
    std::vector<std::string> names;
    while (dirent* entry = ::readdir(listing)) {
        const std::string name = entry->d_name;
        // Hidden names are the writer's own half-written files.
        if (name.size() > recordSuffix.size() && name.front() != '.' && name.ends_with(recordSuffix))
            names.push_back(name);
    }
    ::closedir(listing);
    for (const auto& name : names) {
        const std::string path = jobs + "/" + name;
        const std::string id = name.substr(0, name.size() - recordSuffix.size());
        if (!Uuid::isMadeForm(id)) {
            setAsideWithLine(path, "the job record " + path + " is not named as a job's record is", found);
            continue;
        }
        const auto opened = PrivateFolder::openOwnFile(path);
        if (opened.fd < 0) {
            setAsideWithLine(path, "the job record " + path + " is not used (" + opened.refusal + ")", found);
            continue;
        }
        std::string bytes;
        const bool read = readAll(opened.fd, std::size_t(opened.info.st_size), bytes);
        ::close(opened.fd);
        auto record = read ? JobRecord::fromJSONData(std::move(bytes)) : std::nullopt;
        // The id inside must match the file name, because `remove` builds the path from the id
        // alone and would otherwise look for another file.
        if (record && record->id == id) {
            found.records.push_back(std::move(*record));
            continue;
        }
        setAsideWithLine(path, "the job record " + path + " does not read", found);
    }
    std::stable_sort(found.records.begin(), found.records.end(),
                     [](const JobRecord& a, const JobRecord& b) { return a.startedAt < b.startedAt; });
    return found;
}

} // namespace veltrip::JobRecordStore

namespace veltrip {

// Origins nest, so they must be destroyed in reverse order on the thread that made them; otherwise
// `currentOrigin` could be left pointing at a destroyed object.
JobOrigin::JobOrigin(std::string commandID, std::function<void()> release)
    : commandID_(std::move(commandID)), release_(std::move(release)), outer_(JobRecordStore::currentOrigin) {
    JobRecordStore::currentOrigin = this;
}

JobOrigin::~JobOrigin() {
    JobRecordStore::currentOrigin = outer_;
}

void JobOrigin::release() {
    // The function is taken out before it runs, so a second call, even one made from inside it,
    // does nothing.
    if (auto release = std::exchange(release_, nullptr))
        release();
}

JobOrigin* JobOrigin::current() {
    return JobRecordStore::currentOrigin;
}

// `record_` is declared before `tag_`, so the tag reads the id from the filled member, not from
// the moved-from parameter.
RecordedJob::RecordedJob(JobRecord record) : record_(std::move(record)), tag_(record_.id) {
    if (const auto* origin = JobOrigin::current())
        record_.command = origin->commandID();
}

RecordedJob::~RecordedJob() {
    // The flag stays set when a later write fails, so the file from an earlier write is still
    // removed.
    if (written_)
        JobRecordStore::remove(record_.id);
}

void RecordedJob::write() {
    const auto written = JobRecordStore::write(record_);
    if (written.ok) {
        written_ = true;
        if (auto* origin = JobOrigin::current())
            origin->release();
        return;
    }
    if (failureTold_)
        return;
    failureTold_ = true;
    VTLog::write("job record: could not write the record of the " + record_.job + " job " + record_.id +
                 " (" + written.error + "); it runs without one");
}

} // namespace veltrip
