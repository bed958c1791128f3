#include "VeltripCore/FileOps/JobRecordStore.h"

#include "VeltripCore/Channel/SharedPaths.h"
#include "VeltripCore/Channel/VTLog.h"

#include "VeltripPlatform/FileRead.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <unistd.h>

namespace veltrip::JobRecordStore {

namespace {

constexpr std::string_view recordSuffix = ".json";
// A record lists every item of its job: a large job makes a large one.
constexpr std::size_t maximumRecordBytes = std::size_t(1) << 30;

void flushFolder(const std::string& path) {
    const int fd = ::open(path.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0)
        return;
    ::fsync(fd);
    ::close(fd);
}

} // namespace

std::string folder() {
    return SharedPaths::appSupportDir() + "/jobs";
}

std::string filePath(const std::string& id) {
    return folder() + "/" + id + std::string(recordSuffix);
}

FileWrite::Result write(const JobRecord& record) {
    const auto bytes = record.jsonData();
    if (!bytes)
        return {false, "the record does not encode"};
    if (auto made = FileWrite::makeFolders(folder(), 0700); !made.ok)
        return made;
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
    DIR* listing = ::opendir(folder().c_str());
    if (!listing)
        return found;
    std::vector<std::string> names;
    while (dirent* entry = ::readdir(listing)) {
        const std::string name = entry->d_name;
        if (name.size() > recordSuffix.size() && name.front() != '.' && name.ends_with(recordSuffix))
            names.push_back(name);
    }
    ::closedir(listing);
    for (const auto& name : names) {
        const std::string path = folder() + "/" + name;
        const auto read = FileRead::whole(path, maximumRecordBytes);
        auto record = read.ok() ? JobRecord::fromJSONData(read.bytes) : std::nullopt;
        if (record && name == record->id + std::string(recordSuffix)) {
            found.records.push_back(std::move(*record));
            continue;
        }
        const std::string aside = path + ".unreadable";
        if (::rename(path.c_str(), aside.c_str()) == 0)
            VTLog::write("recovery: the job record " + path + " does not read, set aside as \"" + aside +
                         "\"");
        else
            VTLog::write("recovery: the job record " + path + " does not read and could not be set aside (" +
                         std::strerror(errno) + ")");
        found.setAside.push_back(path);
    }
    std::stable_sort(found.records.begin(), found.records.end(),
                     [](const JobRecord& a, const JobRecord& b) { return a.startedAt < b.startedAt; });
    return found;
}

} // namespace veltrip::JobRecordStore

namespace veltrip {

RecordedJob::RecordedJob(JobRecord record) : record_(std::move(record)), tag_(record_.id) {}

RecordedJob::~RecordedJob() {
    if (written_)
        JobRecordStore::remove(record_.id);
}

void RecordedJob::write() {
    const auto written = JobRecordStore::write(record_);
    if (written.ok) {
        written_ = true;
        return;
    }
    if (failureTold_)
        return;
    failureTold_ = true;
    VTLog::write("job record: could not write the record of the " + record_.job + " job " + record_.id +
                 " (" + written.error + "); it runs without one");
}

} // namespace veltrip
