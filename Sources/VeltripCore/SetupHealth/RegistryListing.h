#pragma once

#include <string>

namespace veltrip {

// What a listing of the extension's registrations said, in the form of a registry tool's run: its
// exit status, one registration a line on standard output, the reason on standard error.
struct RegistryListing {
    int exitStatus = 0;
    std::string output;
    std::string error;

    bool operator==(const RegistryListing&) const = default;
};

} // namespace veltrip
