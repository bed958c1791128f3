#pragma once

#include "VeltripCore/SetupHealth/SetupHealthRequirement.h"
#include "VeltripCore/SetupHealth/SetupHealthSettingsPane.h"
#include "VeltripCore/SetupHealth/SetupHealthState.h"

#include <optional>
#include <string>

namespace veltrip {

// One row of the setup check. An item with the action "Enable" and no pane is the one action the
// app performs itself; every other action opens `settingsPane`.
struct SetupHealthItem {
    SetupHealthRequirement requirement = SetupHealthRequirement::finderSyncExtension;
    SetupHealthState state = SetupHealthState::ready;
    std::string status; // the window shows it upper-cased
    std::string detail; // may hold line feeds
    std::optional<std::string> actionTitle;
    std::optional<SetupHealthSettingsPane> settingsPane;
    bool isOptional = false; // never counts toward the attention count
    bool offersReopen = false;

    bool operator==(const SetupHealthItem&) const = default;
};

} // namespace veltrip
