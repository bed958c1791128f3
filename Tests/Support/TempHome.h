#pragma once

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <sys/types.h>
#include <vector>

namespace veltrip::testing {

// A fresh temporary folder with HOME and the XDG folders pointed into it, so a test never touches
// the real home. Removed again afterwards, and the environment put back as the test found it, with
// whatever the test set or unset meanwhile undone.
class TempHome : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    // root() + "/" + relative
    std::string path(const std::string& relative) const;
    const std::string& root() const { return root_; }

    static void writeFile(const std::string& path, const std::string& contents);
    static std::string readFile(const std::string& path);
    static bool exists(const std::string& path);
    static std::vector<std::string> listFolder(const std::string& path);
    // `count` empty files in `folder`, each path `length` bytes long (numbered names padded to it), as
    // a large selection of a file manager names them; their paths in order.
    static std::vector<std::string> emptyFilesWithPathsOf(const std::string& folder, int count,
                                                          std::size_t length);

private:
    std::string root_;
    // "NAME=value", each variable as SetUp found it.
    std::vector<std::string> environment_;
    // The working folder it started in: a test that moves into its temporary home must not leave
    // the tests after it in a folder that is gone.
    std::string workingFolder_;
};

struct ProcessResult {
    int exitCode = -1;
    std::string output; // stdout and stderr together
};

// Runs a program to its end with the test's environment plus `extraEnvironment`. One still running
// after eventCeiling is killed and the test fails.
ProcessResult runProcess(const std::vector<std::string>& arguments,
                         const std::map<std::string, std::string>& extraEnvironment = {});
// Starts a program in the background with the test's environment, its output going to the test's;
// the caller waits for it (Waiting::forChildEnd or endChild).
pid_t startProcess(const std::vector<std::string>& arguments);

} // namespace veltrip::testing
