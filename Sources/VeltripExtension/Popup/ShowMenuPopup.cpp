#include "VeltripExtension/Popup/ShowMenuPopup.h"

#include "VeltripExtension/Popup/MenuPopup.h"
#include "VeltripExtension/VTFinderSync.h"

#include "VeltripDesktop/DesktopSession.h"

#include <QApplication>
#include <QCursor>

namespace veltrip {

int showMenuPopup(VTFinderSync& finderSync, FinderSyncHost::MenuKind kind, char* programName) {
    // A popup at the pointer needs X11: Wayland neither tells a client where the pointer is nor lets
    // it open a menu without a window of its own.
    DesktopSession::chooseQtPlatform();
    // Only the program's name: a selected file named like one of Qt's own options must stay a file.
    int qtArgc = 1;
    char* qtArgv[] = {programName, nullptr};
    QApplication application(qtArgc, qtArgv);
    const MenuItem root = finderSync.menu(kind);
    MenuPopup popup(root, finderSync.toolbarItemImage());
    if (const MenuItem* chosen = popup.exec(QCursor::pos()))
        return finderSync.perform(*chosen) ? 0 : 1;
    return 0;
}

} // namespace veltrip
