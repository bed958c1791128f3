/*
 * Moves the group container, then the settings file, from their older paths to the current ones,
 * logging each move or failure. Both go through one helper that acts only when the older item
 * exists and the current path is free, so after a successful move a later run leaves everything
 * alone. The settings move is also made under a file lock.
 */
#include "VeltripCore/Channel/LegacyNames.h"

#include "VeltripCore/Channel/SharedPaths.h"
#include "VeltripCore/Channel/VTLog.h"

#include "VeltripPlatform/DefaultsSuite.h"
#include "VeltripPlatform/FileLock.h"
#include "VeltripPlatform/FileSystem.h"
#include "VeltripPlatform/FileWrite.h"

#include <fmt/format.h>

#include <tuple>
#include <unistd.h>

namespace veltrip::LegacyNames {

namespace {

// True when the item was moved.
bool moveOver(const std::string& what, const std::string& older, const std::string& current) {
    if (!FileSystem::exists(older) || FileSystem::exists(current))
        return false;
    // A failure here needs no report of its own, as the move below then fails and is logged.
    std::ignore = FileWrite::makeFolders(current.substr(0, current.rfind('/')), 0700);
    if (auto error = FileSystem::move(older, current)) {
        VTLog::write(
            fmt::format("names: the {} {} could not be moved to {}: {}", what, older, current, *error));
        return false;
    }
    VTLog::write(fmt::format("names: moved the {} from {} to {}", what, older, current));
    return true;
}

} // namespace

void moveToCurrentNames() {
    if (auto container = SharedPaths::appGroupContainerDir())
        moveOver("group container", SharedPaths::legacyGroupContainerDir(), *container);

    const std::string olderSettings = DefaultsSuite(SharedPaths::appGroupID).filePath();
    const std::string settings = DefaultsSuite(SharedPaths::groupSettingsSuite).filePath();
    // Tested before locking, so a start with nothing to move takes no lock; `moveOver` tests again
    // under it, as another process may have moved the file meanwhile.
    if (!FileSystem::exists(olderSettings) || FileSystem::exists(settings))
        return;
    bool moved = false;
    {
        // A write through the older name finishes before the file goes, and none starts after.
        FileLock lock(olderSettings);
        moved = moveOver("settings", olderSettings, settings);
    }
    if (moved)
        ::unlink((olderSettings + ".lock").c_str());
}

} // namespace veltrip::LegacyNames
