#pragma once

#include <string>

namespace veltrip::testing {

// A stand-in program that, when run, writes its working folder and then each argument as
// "[argument]", a line each, into a FIFO beside it. Reading the report waits for the program to have
// run, without sleeping. Other programs may write into the same FIFO (fifo()).
class ReportingProgram {
public:
    // Writes the program, executable, at `program`, and makes its FIFO at `program` + ".fifo".
    explicit ReportingProgram(std::string program);

    const std::string& path() const { return program_; }
    const std::string& fifo() const { return fifo_; }
    // What one run wrote: blocks until a writer opened the FIFO and closed it again.
    std::string report() const;

private:
    std::string program_;
    std::string fifo_;
};

} // namespace veltrip::testing
