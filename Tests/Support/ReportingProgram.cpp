/*
 * Writes a shell script that reports through a FIFO, and reads that report back.
 */
#include "ReportingProgram.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <sys/stat.h>
#include <unistd.h>

namespace veltrip::testing {

ReportingProgram::ReportingProgram(std::string program)
    : program_(std::move(program)), fifo_(program_ + ".fifo") {
    std::filesystem::create_directories(std::filesystem::path(program_).parent_path());
    // The braces send the output through one redirection, so the reader sees a single end of file.
    // The path stands in single quotes and must not contain one itself.
    std::ofstream(program_) << "#!/bin/sh\n{ pwd; for a in \"$@\"; do echo \"[$a]\"; done; } > '" << fifo_
                            << "'\n";
    EXPECT_EQ(::chmod(program_.c_str(), 0755), 0);
    EXPECT_EQ(::mkfifo(fifo_.c_str(), 0600), 0);
}

std::string ReportingProgram::report() const {
    // Opening waits for a writer; read then gives 0 once the last writer has closed.
    const int fd = ::open(fifo_.c_str(), O_RDONLY);
    std::string text;
    char buffer[256];
    ssize_t got;
    while ((got = ::read(fd, buffer, sizeof buffer)) > 0)
        text.append(buffer, static_cast<std::size_t>(got));
    ::close(fd);
    return text;
}

} // namespace veltrip::testing
