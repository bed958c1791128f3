#pragma once

#include "VeltripCore/FileOps/JobRecord.h"

#include "VeltripPlatform/FileWrite.h"
#include "VeltripPlatform/TemporaryNames.h"

#include <string>
#include <vector>

// The records of the file jobs under way, one file each in the "jobs" folder of the app's support
// folder. The app is their only reader and writer.
namespace veltrip::JobRecordStore {

std::string folder();
std::string filePath(const std::string& id);

// Writes the record and flushes it and its folder to the disk, so it outlives a power loss.
FileWrite::Result write(const JobRecord& record);
void remove(const std::string& id);

struct Found {
    std::vector<JobRecord> records;
    // Files that do not read as a record, set aside under "<name>.unreadable" (one log line each).
    std::vector<std::string> setAside;
};
// Every record left in the folder, oldest first.
Found leftBehind();

} // namespace veltrip::JobRecordStore

namespace veltrip {

// One job's record for the length of the job, on the job's thread: the names the thread makes carry
// the job's id (TemporaryNames), `write` puts the record on the disk (again, when the job has planned
// more), and the record goes when this does, which the job lets happen only once its history entry
// is written. When the record cannot be written the job still runs, and one line says so.
class RecordedJob {
public:
    explicit RecordedJob(JobRecord record);
    ~RecordedJob();
    RecordedJob(const RecordedJob&) = delete;
    RecordedJob& operator=(const RecordedJob&) = delete;

    JobRecord& record() { return record_; }
    const std::string& id() const { return record_.id; }
    void write();

private:
    JobRecord record_;
    TemporaryNames::JobTag tag_;
    bool written_ = false;
    bool failureTold_ = false;
};

} // namespace veltrip
