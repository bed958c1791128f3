#pragma once

#include <functional>
#include <string>
#include <vector>

// A benchmark's command line: options that each take one value, as in `--runs 3 --work /var/tmp`.
namespace veltrip::bench {

struct Option {
    std::string name;
    std::function<void(const std::string& value)> take;
};

// A whole number, raised to `least` when it is below (or not a number).
Option countOption(const std::string& name, int& into, int least);
Option textOption(const std::string& name, std::string& into);
// The two every benchmark takes: `--work FOLDER`, where it makes its data, and `--runs N`, at least 3
// (the median of fewer says little).
Option workOption(std::string& into);
Option runsOption(int& into);
// `--help` (or `-h`) prints `usage` and ends the benchmark before it makes anything. Fails the benchmark
// with `usage` on anything it does not know or an option without its value.
void parseOptions(int argc, char** argv, const std::vector<Option>& options, const std::string& usage);

} // namespace veltrip::bench
