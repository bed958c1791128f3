/*
 * Owns the Qt and desktop implementations and bundles them as an AppServices. They live as long as
 * this object, and each call to services() builds its bundle from the same members.
 */
#pragma once

#include "Veltrip/AppServices.h"

#include "VeltripDesktop/DesktopWorkspace.h"
#include "VeltripDesktop/QtAlertPresenter.h"
#include "VeltripDesktop/QtFolderChooser.h"
#include "VeltripDesktop/QtMainQueue.h"
#include "VeltripDesktop/QtPasteboard.h"
#include "VeltripDesktop/QtScheduler.h"

namespace veltrip {

// The app's services on the Qt event loop of the thread that makes them.
class DesktopServices {
public:
    AppServices services() {
        AppServices services{mainQueue_, scheduler_, alerts_, folders_, workspace_, pasteboard_};
        services.finderHost = finderHost_;
        services.fileManagerOwner = fileManagerOwner_;
        return services;
    }

private:
    QtMainQueue mainQueue_;
    QtScheduler scheduler_;
    QtAlertPresenter alerts_;
    QtFolderChooser folders_;
    DesktopWorkspace workspace_;
    QtPasteboard pasteboard_;
    // Made once with this object and then shared by services(), so repeated calls give out the
    // same host and owner.
    std::shared_ptr<FinderHost> finderHost_ = FinderHost::forSession();
    std::shared_ptr<FileManagerOwner> fileManagerOwner_ = FileManagerOwner::following();
};

} // namespace veltrip
