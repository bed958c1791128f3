#include "VeltripCore/Channel/VTLogBatch.h"

#include "VeltripCore/Channel/VTLog.h"

namespace veltrip {

namespace {

// Large enough that a batch of thousands of items writes a handful of times, small enough that
// little waits in memory.
constexpr std::size_t blockSize = 64 * 1024;

} // namespace

VTLogBatch::~VTLogBatch() {
    flush();
}

void VTLogBatch::add(const std::string& message) {
    pending_ += VTLog::line(message);
    if (pending_.size() >= blockSize)
        flush();
}

void VTLogBatch::flush() {
    VTLog::appendLines(pending_);
    pending_.clear();
}

} // namespace veltrip
