#pragma once

#include <optional>
#include <string>
#include <vector>

namespace veltrip {

// The desktop's file manager as the app uses it: showing items where they lie and opening them, and
// the applications that open links.
class Workspace {
public:
    virtual ~Workspace() = default;

    // Opens the file manager with the items selected, in the order given. Main thread; returns at
    // once, without waiting for the file manager.
    virtual void activateFileViewerSelecting(const std::vector<std::string>& paths) = 0;
    // Opens the item as a double click would: a folder in the file manager, a document in its
    // default application. Main thread; returns at once.
    virtual void open(const std::string& path) = 0;
    // The name the user knows the application by that would open the link ("Thunderbird" for a mail
    // link); none when no application would. Main thread.
    virtual std::optional<std::string> applicationNameToOpenURL(const std::string& url) = 0;
    // Hands the link to that application; false when it could not be handed over. Main thread.
    virtual bool openURL(const std::string& url) = 0;
};

} // namespace veltrip
