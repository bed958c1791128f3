#pragma once

#include "Veltrip/AppServices.h"

#include "VeltripCore/SetupHealth/SetupHealthRawStatus.h"

#include <string>

class QWidget;

// What the support texts tell about the running copy, and the two ways of writing to support.
namespace veltrip::SupportReport {

struct VersionInfo {
    std::string version;
    // The build's number, "unknown" when the build was given none.
    std::string build;
    // The system as its os-release names it; the version "unknown" when it gives none.
    std::string osName;
    std::string osVersion;

    bool operator==(const VersionInfo&) const = default;
};

VersionInfo versionInfo();

// The bug report with this copy's diagnostics and the given live setup readings, offered on
// `window` (none: modal for the whole app).
void reportBug(AppServices& services, const SetupHealthRawStatus& status, QWidget* window);
// The short support message.
void contactSupport(AppServices& services, QWidget* window);

} // namespace veltrip::SupportReport
