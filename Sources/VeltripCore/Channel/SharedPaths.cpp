/*
 * Builds the folder paths over which the menu program and the app exchange commands, from the data
 * home and an environment switch read at each call. The writer gets one queue folder and the
 * reader a list, which holds the writer's folder as long as both processes see the same switch and
 * data home. The disk is consulted only to choose the writer's folder.
 */
#include "VeltripCore/Channel/SharedPaths.h"

#include "VeltripPlatform/FileSystem.h"
#include "VeltripPlatform/XdgPaths.h"

#include <cstdlib>

namespace veltrip::SharedPaths {

namespace {

std::string extensionContainerDataDir() {
    return XdgPaths::dataHome() + "/Containers/" + extensionBundleID + "/Data";
}

} // namespace

std::optional<std::string> appGroupContainerDir() {
    const char* disabled = std::getenv("VELTRIP_NO_GROUP_CONTAINER");
    // Set but empty counts as unset.
    if (disabled != nullptr && disabled[0] != '\0')
        return std::nullopt;
    return XdgPaths::dataHome() + "/" + groupContainerName;
}

std::string legacyGroupContainerDir() {
    return XdgPaths::dataHome() + "/" + appGroupID;
}

std::string appSupportDir() {
    return XdgPaths::dataHome() + "/Veltrip";
}

std::optional<std::string> appGroupQueueDir() {
    auto container = appGroupContainerDir();
    if (!container)
        return std::nullopt;
    return *container + "/queue";
}

std::string legacyGroupQueueDir() {
    return legacyGroupContainerDir() + "/queue";
}

std::string extensionWriteQueueDir() {
    auto groupQueue = appGroupQueueDir();
    if (!groupQueue)
        return extensionOwnQueueDirFromInside();
    // Queueing into the new folder now would create the new container, and `LegacyNames` would
    // then leave the older one unmoved.
    if (!FileSystem::exists(*appGroupContainerDir()) && FileSystem::isDirectory(legacyGroupContainerDir()))
        return legacyGroupQueueDir();
    return *groupQueue;
}

std::string extensionOwnQueueDirFromInside() {
    return extensionContainerDataDir() + "/queue";
}

std::string extensionOwnQueueDirFromApp() {
    return extensionContainerDataDir() + "/queue";
}

std::vector<std::string> appReadQueueDirs() {
    auto groupQueue = appGroupQueueDir();
    if (!groupQueue)
        return {extensionOwnQueueDirFromApp()};
    // The older queue is read too, as the writer picks it until the container has been moved.
    return {*groupQueue, legacyGroupQueueDir()};
}

} // namespace veltrip::SharedPaths
