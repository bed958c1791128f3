#pragma once

#include "VeltripCore/Channel/VTCommand.h"
#include "VeltripCore/SmartSelect/SmartSelectSource.h"

#include <memory>
#include <string>
#include <vector>

namespace veltrip {

class AppDelegate;
class SmartSelectWindowController;

// Selecting the items of a selection or a folder that match typed criteria, and acting on the
// matches: reveal, Shelf, Batch Rename, move, copy, tag. Also the folder listing and fact reader
// that Tidy Folder shares. Everything here runs on the main thread.
class SmartSelectFeature {
public:
    explicit SmartSelectFeature(AppDelegate& app);
    ~SmartSelectFeature();

    // The selection, or else the children of the target folder, into the window.
    void handleSmartSelect(const VTCommand& command);

    // Made on first use and kept.
    SmartSelectWindowController& smartSelectWindowController();

    // The folder's direct children in the file manager's order; none when it cannot be listed.
    std::vector<std::string> immediateChildren(const std::string& folder) const;
    // One item's facts, its tags read through the app's tag store.
    SmartSelect::Source smartSelectSource(const std::string& path) const;
    // Adds the tag to each item that lacks it (letter case ignored) and writes its tags back;
    // returns how many were written. A failure is logged and stops no other item.
    int applyTag(const std::string& tag, const std::vector<std::string>& paths) const;

private:
    AppDelegate& app_;
    std::unique_ptr<SmartSelectWindowController> smartSelectWindowController_;
};

} // namespace veltrip
