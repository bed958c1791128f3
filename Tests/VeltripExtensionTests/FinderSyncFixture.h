#pragma once

#include "TempHome.h"

#include "VeltripExtension/VTFinderSync.h"

#include "VeltripCore/Channel/VTCommand.h"

#include <memory>
#include <string>
#include <vector>

namespace veltrip::testing {

// A home with a few real files and folders, stored lists written as the app writes them, and a
// menu program whose log lines are collected. The app counts as running, so nothing is started.
class FinderSyncFixture : public TempHome {
protected:
    void SetUp() override;

    // Creates root()/relative (a folder when it ends in "/") and returns its path without the slash.
    std::string make(const std::string& relative);

    std::unique_ptr<VTFinderSync> finderSync(FinderSyncHost::MenuKind kind,
                                             std::vector<std::string> selection,
                                             std::optional<std::string> target);
    std::string printed(FinderSyncHost::MenuKind kind, std::vector<std::string> selection,
                        std::optional<std::string> target);
    // Builds the menu and runs the item at `titlePath`, as --choose does.
    void choose(FinderSyncHost::MenuKind kind, std::vector<std::string> selection,
                std::optional<std::string> target, const std::string& titlePath);

    void storeFavorites(const std::vector<std::pair<std::string, std::string>>& labelsAndPaths);
    void storeRecents(const std::vector<std::pair<std::string, std::string>>& labelsAndPaths);

    // The queued commands, taken out of the queue.
    static std::vector<VTCommand> drained();

    std::vector<std::string> lines;
};

} // namespace veltrip::testing
