#pragma once

#include <string>
#include <vector>

// The reference tools a benchmark times its own work against.
namespace veltrip::bench {

// Whether a tool's error stream still reaches the terminal. What it prints is never part of a result,
// but the complaint of a tool that failed can say why.
enum class Streams { discarded, errorsShown };

struct ProgramOptions {
    Streams streams = Streams::discarded;
    std::string workingDirectory; // empty: the benchmark's own
    int highestSuccess = 0;       // the largest exit status that still means the tool did its work
    std::string name;             // how a failure names the run; empty: the program
    // A session of its own, as the app starts zip and unzip. With the kernel's session autogroups the
    // scheduler shares the CPU out between sessions first: a tool left in the benchmark's session would
    // share its part with whatever else runs there, while the app's tool has a part to itself.
    bool ownSession = false;
};

// Starts `arguments` (the program looked up on PATH) and waits for it to end. Fails the benchmark when
// it cannot start or ends in failure. Through posix_spawn rather than fork: a fork write-protects every
// page of the benchmark, so the work measured after it would pay a page fault for each page it writes,
// and the tool's own time would include copying the page tables. The tool starts with no signal held
// back, whatever the benchmark holds back.
void runProgram(std::vector<std::string> arguments, const ProgramOptions& options = {});

} // namespace veltrip::bench
