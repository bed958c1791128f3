#pragma once

#include <string>

namespace veltrip {

// The log lines of one burst of events, such as the items of a long rename batch: each is stamped
// when it is added, and they reach the log together, a block at a time, so the burst does not open
// the log once per line. What is left is written by flush() or on destruction.
class VTLogBatch {
public:
    VTLogBatch() = default;
    VTLogBatch(const VTLogBatch&) = delete;
    VTLogBatch& operator=(const VTLogBatch&) = delete;
    ~VTLogBatch();

    void add(const std::string& message);
    void flush();

private:
    std::string pending_;
};

} // namespace veltrip
