/*
 * Gives menu tests a throwaway home with files and stored lists, and drives the menu program over
 * it. printed and choose each build a fresh VTFinderSync through finderSync, so files and lists
 * have to be in place before they are called. What an item logs ends up in the shared lines
 * member, and what it queues is fetched afterwards with drained.
 */
#include "FinderSyncFixture.h"

#include "VeltripCore/Channel/CommandIO.h"
#include "VeltripCore/Destinations/Favorites.h"

#include <filesystem>

namespace veltrip::testing {

void FinderSyncFixture::SetUp() {
    TempHome::SetUp();
}

std::string FinderSyncFixture::make(const std::string& relative) {
    std::string full = path(relative);
    if (full.ends_with('/')) {
        // The slash goes before the folder is made, so the returned path compares equal to paths
        // written without one.
        full.pop_back();
        std::filesystem::create_directories(full);
    } else {
        writeFile(full, "x");
    }
    return full;
}

std::unique_ptr<VTFinderSync> FinderSyncFixture::finderSync(FinderSyncHost::MenuKind kind,
                                                            std::vector<std::string> selection,
                                                            std::optional<std::string> target) {
    // The log callback captures this fixture, so the returned object must not outlive the test
    // that asked for it.
    return std::make_unique<VTFinderSync>(
        FinderSyncHost{kind, std::move(selection), std::move(target)}, "/nonexistent/veltrip-extension",
        [] { return true; }, [this](SystemLog::Level, const std::string& line) { lines.push_back(line); });
}

std::string FinderSyncFixture::printed(FinderSyncHost::MenuKind kind, std::vector<std::string> selection,
                                       std::optional<std::string> target) {
    return MenuTree::print(finderSync(kind, std::move(selection), std::move(target))->menu(kind));
}

void FinderSyncFixture::choose(FinderSyncHost::MenuKind kind, std::vector<std::string> selection,
                               std::optional<std::string> target, const std::string& titlePath) {
    auto sync = finderSync(kind, std::move(selection), std::move(target));
    const MenuItem root = sync->menu(kind);
    const auto found = MenuTree::find(root, titlePath);
    // A failed ASSERT leaves only this helper; the calling test carries on.
    ASSERT_NE(found.item, nullptr) << found.error << "\n" << MenuTree::print(root);
    // Clearing here drops what building the menu logged, so lines holds only what perform writes.
    lines.clear();
    sync->perform(*found.item);
}

void FinderSyncFixture::storeFavorites(
    const std::vector<std::pair<std::string, std::string>>& labelsAndPaths) {
    std::vector<Favorites::Destination> records;
    // The id comes from the label: "Projects" gets "F-Projects", so equal labels share an id.
    for (const auto& [label, folder] : labelsAndPaths)
        records.push_back(Favorites::Destination::make("F-" + label, label, folder));
    ASSERT_TRUE(Favorites::saveRecords(records));
}

void FinderSyncFixture::storeRecents(const std::vector<std::pair<std::string, std::string>>& labelsAndPaths) {
    std::vector<Favorites::Destination> records;
    // The other prefix keeps a recent's id apart from that of a favourite with the same label.
    for (const auto& [label, folder] : labelsAndPaths)
        records.push_back(Favorites::Destination::make("R-" + label, label, folder));
    ASSERT_TRUE(Favorites::saveRecents(records));
}

std::vector<VTCommand> FinderSyncFixture::drained() {
    return CommandIO::drainForApp();
}

} // namespace veltrip::testing
