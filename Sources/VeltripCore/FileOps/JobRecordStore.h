#pragma once

#include "VeltripCore/FileOps/JobRecord.h"

#include "VeltripPlatform/FileWrite.h"
#include "VeltripPlatform/TemporaryNames.h"

#include <functional>
#include <string>
#include <vector>

// The records of the file jobs under way, one file each in the "jobs" folder of the app's support
// folder. The app is their only reader and writer; the folder and its files get the same checks as
// the command queue's (PrivateFolder), since what a record says is acted on at the next start.
namespace veltrip::JobRecordStore {

std::string folder();
std::string filePath(const std::string& id);

// Writes the record and flushes it and its folder to the disk, so it outlives a power loss. A folder
// that is not the user's own alone is not written to.
FileWrite::Result write(const JobRecord& record);
void remove(const std::string& id);

struct Found {
    std::vector<JobRecord> records;
    // Files that do not read as a record, or that are not the user's own, set aside under
    // "<name>.unreadable" (one log line each).
    std::vector<std::string> setAside;
};
// Every record left in the folder, oldest first. A folder that is not the user's own alone is set
// aside whole, with a line, and nothing in it is read.
Found leftBehind();

} // namespace veltrip::JobRecordStore

namespace veltrip {

// The menu command a job on this thread came from, while it lives. The job's record names it, and
// once the record is on the disk the command is let go (`release`, at most once), since the record
// now tells the next start that the job started.
class JobOrigin {
public:
    JobOrigin(std::string commandID, std::function<void()> release);
    ~JobOrigin();
    JobOrigin(const JobOrigin&) = delete;
    JobOrigin& operator=(const JobOrigin&) = delete;

    const std::string& commandID() const { return commandID_; }
    void release();
    // This thread's; none outside a job that came from a command.
    static JobOrigin* current();

private:
    std::string commandID_;
    std::function<void()> release_;
    JobOrigin* outer_;
};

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
