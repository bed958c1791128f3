#pragma once

#include <mutex>

namespace veltrip {

// One per file job: the progress panel's Cancel sets it on the main thread and the job polls it
// between items on the file queue. Once set it stays set.
class FileOpCancellationToken {
public:
    void cancel();
    bool cancelled() const;

private:
    mutable std::mutex lock_;
    bool cancelled_ = false;
};

} // namespace veltrip
