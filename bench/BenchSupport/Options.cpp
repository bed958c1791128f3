/*
 * Pairs each option name with a function that stores its value, then walks the command line and
 * calls the one that matches. The functions write through references, so the caller's variables
 * must outlive the options.
 */
#include "BenchSupport/Options.h"

#include "BenchSupport/Fail.h"

#include <algorithm>
#include <cstdlib>
#include <fmt/format.h>

namespace veltrip::bench {

Option countOption(const std::string& name, int& into, int least) {
    // atoi gives 0 for text that is no number, so `--runs abc` ends up as 3.
    return {name,
            [&into, least](const std::string& value) { into = std::max(least, std::atoi(value.c_str())); }};
}

Option textOption(const std::string& name, std::string& into) {
    return {name, [&into](const std::string& value) { into = value; }};
}

Option workOption(std::string& into) {
    return textOption("--work", into);
}

Option runsOption(int& into) {
    return countOption("--runs", into, 3);
}

void parseOptions(int argc, char** argv, const std::vector<Option>& options, const std::string& usage) {
    for (int i = 1; i < argc; ++i) {
        const std::string argument = argv[i];
        if (argument == "--help" || argument == "-h") {
            fmt::print("{}\n", usage);
            std::exit(0);
        }
        const auto option = std::find_if(options.begin(), options.end(),
                                         [&](const Option& known) { return known.name == argument; });
        // The second test catches a known option that is the last argument and so has no value.
        if (option == options.end() || i + 1 >= argc)
            fail(usage);
        // Steps over the value too, so the loop goes on at the next name; a value of `--help` is
        // taken as a value.
        option->take(argv[++i]);
    }
}

} // namespace veltrip::bench
