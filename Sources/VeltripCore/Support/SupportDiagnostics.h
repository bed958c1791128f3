#pragma once

#include "VeltripCore/SetupHealth/SetupHealthRawStatus.h"

#include <string>

namespace veltrip::SupportCopiedBox {

// What a bug report tells about the copy that sent it and the system it runs on.
struct Diagnostics {
    std::string appVersion;
    std::string build;
    // How this copy was distributed.
    std::string variant;
    // The system's own name ("Debian GNU/Linux") and version ("12").
    std::string osName;
    std::string osVersion;
    // The processor architecture the app was built for.
    std::string architecture;
    SetupHealthRawStatus status;

    bool operator==(const Diagnostics&) const = default;
};

} // namespace veltrip::SupportCopiedBox
