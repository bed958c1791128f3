#pragma once

#include "Veltrip/SetupHealth/SetupHealthSystem.h"

#include "VeltripCore/FileOps/CopyVerification.h"
#include "VeltripCore/FileOps/FileDigest.h"
#include "VeltripCore/FileOps/FileOps.h"
#include "VeltripDesktop/AbsentFinderHost.h"
#include "VeltripDesktop/FileManagerOwner.h"
#include "VeltripDesktop/FinderAutomation.h"
#include "VeltripDesktop/FinderHost.h"
#include "VeltripPlatform/AlertPresenter.h"
#include "VeltripPlatform/FolderChooser.h"
#include "VeltripPlatform/MainQueue.h"
#include "VeltripPlatform/Pasteboard.h"
#include "VeltripPlatform/Scheduler.h"
#include "VeltripPlatform/TagStore.h"
#include "VeltripPlatform/Workspace.h"

#include <memory>

namespace veltrip {

// What the app delegate works through: the main thread, delays, modal questions, the file manager,
// the clipboard and the disk. The
// app uses the desktop's own (DesktopServices); tests put pumps and scripted stand-ins in their place.
struct AppServices {
    MainQueue& mainQueue;
    Scheduler& scheduler;
    AlertPresenter& alerts;
    FolderChooser& folders;
    // The file manager, for reveals.
    Workspace& workspace;
    Pasteboard& pasteboard;
    FileOpExecutor::FileOps fileOps = FileOpExecutor::FileOps::real();
    // Digests the copies of a copy job for its receipt.
    CopyVerification::Hasher copyHasher = FileDigest::sha256Hex;
    // Every read and write of a file's tags.
    std::shared_ptr<const TagStore> tagStore = std::make_shared<TagStore>();
    // The window manager, the file manager's bus name and program starts behind Setup Health.
    SetupHealthSystem setupHealthSystem = SetupHealthSystem::real();
    // The file manager's windows; unless set, one that sees no file manager.
    std::shared_ptr<FinderHost> finderHost = std::make_shared<AbsentFinderHost>();
    // Whether the app may ask the file manager for its folder.
    std::shared_ptr<FinderAutomation> finderAutomation = std::make_shared<DBusFinderAutomation>();
    // What the app's texts call the file manager; unless set, one known by no name.
    std::shared_ptr<FileManagerOwner> fileManagerOwner = std::make_shared<FileManagerOwner>();
};

} // namespace veltrip
