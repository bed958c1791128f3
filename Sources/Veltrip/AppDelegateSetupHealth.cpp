#include "Veltrip/AppDelegate.h"

#include "VeltripCore/Channel/Preferences.h"
#include "VeltripCore/Channel/VTLog.h"

#include <QPointer>

namespace veltrip {

// The Setup Health window is not part of this build yet: a request is logged, and since nothing
// was shown, it is not recorded as shown, so the first real window still comes up on its own.
void AppDelegate::showSetupHealth() {
    VTLog::write("setup health: show requested");
}

void AppDelegate::showSetupHealthOnFirstRunIfNeeded() {
    if (Preferences::hasShownSetupHealth())
        return;
    QPointer<AppDelegate> weakSelf(this);
    mainQueue_.async([weakSelf] {
        if (weakSelf)
            weakSelf->showSetupHealth();
    });
}

} // namespace veltrip
