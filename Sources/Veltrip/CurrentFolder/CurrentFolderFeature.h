#pragma once

#include "VeltripCore/Channel/VTCommand.h"
#include "VeltripCore/FileOps/FileOpKind.h"

#include <optional>
#include <string>
#include <vector>

namespace veltrip {

class AppDelegate;

// Moving or copying into the file manager's current folder (the selection, else the Shelf's items),
// and gathering items into a new folder.
class CurrentFolderFeature {
public:
    explicit CurrentFolderFeature(AppDelegate& app) : app_(app) {}

    // The moveToCurrentFolder and copyToCurrentFolder verbs.
    void handleCurrentFinderFolderFileOp(const VTCommand& command, FileOpKind kind);
    // The same checks and lines for a caller inside the app (the Shelf's buttons, gathering).
    // `createdFolders` are folders made for this job, which its undo removes when they are empty.
    void moveOrCopyHere(FileOpKind kind, const std::vector<std::string>& paths,
                        const std::optional<std::string>& destination,
                        const std::vector<std::string>& createdFolders = {});
    void handleGatherIntoNewFolder(const std::string& parent, const std::string& requestedName,
                                   const std::vector<std::string>& sources);

private:
    void runCurrentFolderJob(FileOpKind kind, const std::string& kindWord,
                             const std::vector<std::string>& sources, const std::string& destination,
                             const std::vector<std::string>& createdFolders);

    AppDelegate& app_;
};

} // namespace veltrip
