#pragma once

#include <string_view>

namespace veltrip {

// What the extension registry says of our file-manager extension. `superseded`: another registered
// copy is listed ahead of this one; `presentWithoutElection`: listed with no on/off choice recorded.
enum class FinderSyncExtensionStatus {
    enabled,
    disabled,
    unknown,
    superseded,
    notFound,
    presentWithoutElection
};

// Classifies the registry tool's listing of the extension, one entry a line led by its election
// mark ("+" or "!" on, "-" off, "=" superseded). Any mark on any line decides in that order of
// precedence; a bare identifier line means no choice is recorded.
FinderSyncExtensionStatus parsePlugInKitElection(std::string_view output, std::string_view bundleID);

} // namespace veltrip
