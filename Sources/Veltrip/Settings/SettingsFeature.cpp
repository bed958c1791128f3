#include "Veltrip/Settings/SettingsFeature.h"

#include "Veltrip/AppDelegate.h"

namespace veltrip {

// The Settings window is not part of this build yet.
void SettingsFeature::showPreferences() {
    AppDelegate::logUnhandledVerb(VTCommand::Verb::showPreferences);
}

} // namespace veltrip
