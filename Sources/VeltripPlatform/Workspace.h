#pragma once

#include <string>
#include <vector>

namespace veltrip {

// The desktop's file manager as the app uses it: showing items where they lie and opening them.
class Workspace {
public:
    virtual ~Workspace() = default;

    // Opens the file manager with the items selected, in the order given. Main thread; returns at
    // once, without waiting for the file manager.
    virtual void activateFileViewerSelecting(const std::vector<std::string>& paths) = 0;
    // Opens the item as a double click would: a folder in the file manager, a document in its
    // default application. Main thread; returns at once.
    virtual void open(const std::string& path) = 0;
};

} // namespace veltrip
