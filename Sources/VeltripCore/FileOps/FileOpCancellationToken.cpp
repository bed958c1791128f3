/*
 * Guards one stop flag with a mutex, so one thread can set it while another polls.
 */
#include "VeltripCore/FileOps/FileOpCancellationToken.h"

namespace veltrip {

void FileOpCancellationToken::cancel() {
    std::lock_guard guard(lock_);
    cancelled_ = true;
}

bool FileOpCancellationToken::cancelled() const {
    std::lock_guard guard(lock_);
    return cancelled_;
}

} // namespace veltrip
