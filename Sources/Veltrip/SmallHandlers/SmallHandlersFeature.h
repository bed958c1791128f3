#pragma once

#include "VeltripCore/Channel/VTCommand.h"
#include "VeltripCore/Destinations/OpenAppKind.h"
#include "VeltripCore/FileOps/FileInfo.h"
#include "VeltripCore/References/PathText.h"

#include <string>
#include <string_view>

namespace veltrip {

class AppDelegate;

// The verbs that need no job of their own: open-in tools, saving a destination, reopening a Shelf
// set, and copying references and cd commands.
class SmallHandlersFeature {
public:
    explicit SmallHandlersFeature(AppDelegate& app) : app_(app) {}

    void handleOpenHere(const VTCommand& command);
    void handleAddDestinationFavorite(const VTCommand& command);
    void handleReopenWorkspace(const VTCommand& command);
    void handleCopyReference(const VTCommand& command);
    void handleCopyCdCommand(const VTCommand& command);

    bool openAppInstalled(OpenAppKind kind) const;
    // Publishes which open-in tools the menu program may offer: at launch and when a switch changes.
    void refreshOpenAppAvailability();
    static FileInfo referenceFileInfo(const std::string& path);

private:
    // The clipboard holds text, so paths that are not UTF-8 are left out with a log line; with
    // nothing left a notice says why and the caller copies nothing (false).
    bool leaveOutForClipboard(const PathText::Split& copyable, std::string_view verb);

    AppDelegate& app_;
};

} // namespace veltrip
