#include "Veltrip/SetupHealth/SetupHealthFeature.h"

#include "Veltrip/AppDelegate.h"

#include "VeltripCore/Channel/Preferences.h"
#include "VeltripCore/Channel/VTLog.h"

namespace veltrip {

// The Setup Health window is not part of this build yet: a request is logged, and since nothing
// was shown, it is not recorded as shown, so the first real window still comes up on its own.
void SetupHealthFeature::showSetupHealth() {
    VTLog::write("setup health: show requested");
}

void SetupHealthFeature::showSetupHealthOnFirstRunIfNeeded() {
    if (Preferences::hasShownSetupHealth())
        return;
    app_.postToMain([](AppDelegate& self) { self.setupHealth().showSetupHealth(); });
}

} // namespace veltrip
