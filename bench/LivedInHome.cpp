// Fills the stored lists of the home named by $HOME and the XDG variables the way a user's look after
// months of use: 20 favourite folders, 8 recent ones, 5 Shelf sets of 200 paths, rename and sync
// presets, open-in tools and a last transfer. The folders and files are made under FOLDER, so every
// stored path exists.
//   veltrip-bench-lived-in-home FOLDER
#include "VeltripCore/Channel/Preferences.h"
#include "VeltripCore/Destinations/Favorites.h"
#include "VeltripCore/Destinations/LastTransfer.h"
#include "VeltripCore/StoredLists/RenamePresets.h"
#include "VeltripCore/StoredLists/ShelfSets.h"
#include "VeltripCore/StoredLists/SyncPresets.h"

#include "VeltripPlatform/FileWrite.h"

#include "BenchSupport/Fail.h"

#include <fmt/format.h>

#include <string>
#include <vector>

namespace {

using namespace veltrip;
using bench::fail;

// Returns the path it was given, so a call can sit inside the record being built and the folder
// exists before its path is stored.
std::string folder(const std::string& path) {
    if (!FileWrite::makeFolders(path, 0755).ok)
        fail("cannot create " + path);
    return path;
}

// Writes an empty file, since only the path matters to the lists. The callers make the enclosing
// folder first.
std::string file(const std::string& path) {
    if (!FileWrite::atomically(path, "", 0644).ok)
        fail("cannot write " + path);
    return path;
}

} // namespace

int main(int argc, char** argv) {
    const std::string usage = "usage: veltrip-bench-lived-in-home FOLDER";
    // Any argument count other than one becomes an empty string here, which ends in the usage
    // failure below.
    const std::string argument = argc == 2 ? argv[1] : "";
    // Tested before the dash check, which would otherwise reject both help spellings as unknown
    // options.
    if (argument == "--help" || argument == "-h") {
        fmt::print("{}\n", usage);
        return 0;
    }
    // An option it does not know is not a folder to fill.
    if (argument.empty() || argument.starts_with('-'))
        fail(usage);
    // Used as typed: a relative FOLDER puts relative paths into the records built below.
    const std::string root = argument;
    // Checked before anything is created, so a failure here leaves FOLDER untouched.
    if (!Preferences::appGroupSuite())
        fail("the app-group defaults are unavailable");

    std::vector<Favorites::Destination> favorites;
    for (int i = 0; i < 20; ++i) {
        const std::string path = folder(fmt::format("{}/places/Project {:02}", root, i));
        // Every third destination, 0, 3 and so on up to 18, gets a text of its own, such as "Work
        // 03" beside the folder "Project 03": seven of the twenty.
        favorites.push_back(
            {fmt::format("favorite-{:02}", i), i % 3 == 0 ? fmt::format("Work {:02}", i) : "", path});
    }
    std::vector<Favorites::Destination> recents;
    for (int i = 0; i < 8; ++i)
        recents.push_back(
            {fmt::format("recent-{:02}", i), "", folder(fmt::format("{}/recent/Drop {}", root, i))});
    if (!Favorites::saveRecords(favorites) || !Favorites::saveRecents(recents))
        fail("cannot store the destinations");

    std::vector<ShelfSets::ShelfSet> sets;
    // Item names repeat from set to set, and the folder per set keeps all 1,000 paths distinct.
    for (int set = 0; set < 5; ++set) {
        const std::string setFolder = folder(fmt::format("{}/shelf/set-{}", root, set));
        std::vector<std::string> paths;
        for (int item = 0; item < 200; ++item)
            paths.push_back(file(fmt::format("{}/item-{:03}.txt", setFolder, item)));
        // Both dates of a set are equal and sets lie one second apart: set 3 gets 700000003 twice.
        sets.emplace_back(fmt::format("set-{}", set), fmt::format("Set {}", set), paths,
                          Date(700000000.0 + set), Date(700000000.0 + set));
    }
    if (!ShelfSets::save(sets))
        fail("cannot store the Shelf sets");

    // The first call starts from an empty list and the second is handed its result, so one save
    // covers both presets. The callbacks return fixed ids, which makes them the same on each run.
    auto renamePresets =
        RenamePresets::saving("Holiday", BatchRename::Transform::PrefixSuffix{"Holiday ", ""}, {},
                              Date(700000000.0), [] { return std::string("rename-1"); });
    renamePresets =
        RenamePresets::saving("Numbered", BatchRename::Transform::Numbering{1, 3, " "}, renamePresets,
                              Date(700000001.0), [] { return std::string("rename-2"); });
    if (!RenamePresets::save(renamePresets))
        fail("cannot store the rename presets");

    const std::string pictures = folder(root + "/sync/Pictures");
    const std::string backup = folder(root + "/sync/Backup");
    const std::string music = folder(root + "/sync/Music");
    auto syncPresets = SyncPresets::saving("Pictures", pictures, backup, {}, Date(700000000.0),
                                           [] { return std::string("sync-1"); });
    // Shares the backup folder with the first preset; only the picture and music folders differ.
    syncPresets = SyncPresets::saving("Music", music, backup, syncPresets, Date(700000001.0),
                                      [] { return std::string("sync-2"); });
    if (!SyncPresets::save(syncPresets))
        fail("cannot store the sync presets");

    Preferences::setOpenAppAvailability(OpenAppAvailability{true, false, true});
    // Takes the path of "Project 02", created above, so the favourites loop must make at least
    // three entries.
    if (!LastTransfer::save(LastTransfer::makeRecord(FileOpKind::copy, favorites[2].path)))
        fail("cannot store the last transfer");
    return 0;
}
