#include "Veltrip/Settings/SettingsFeature.h"

#include "Veltrip/AppDelegate.h"
#include "Veltrip/Settings/SupportReport.h"

namespace veltrip {

// The Settings window is not part of this build yet.
void SettingsFeature::showPreferences() {
    AppDelegate::logUnhandledVerb(VTCommand::Verb::showPreferences);
}

void SettingsFeature::contactSupport() {
    SupportReport::contactSupport(app_.services(), nullptr);
}

} // namespace veltrip
