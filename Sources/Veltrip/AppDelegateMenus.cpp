#include "Veltrip/AppDelegate.h"

namespace veltrip {

// The app's menus, the tray icon and the windows they open are not part of this build yet: the
// two window verbs are logged as unhandled, and launch installs no menu.

void AppDelegate::showActivityHistory() {
    logUnhandledVerb(VTCommand::Verb::showActivityHistory);
}

void AppDelegate::showPreferences() {
    logUnhandledVerb(VTCommand::Verb::showPreferences);
}

void AppDelegate::installAppMenuItems() {}

void AppDelegate::installMenuBarItem() {}

} // namespace veltrip
