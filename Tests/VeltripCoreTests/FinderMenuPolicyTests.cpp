/*
 * Pins down which entries the file manager menu shows for a given surface and selection.
 * FinderMenuPolicy::plan turns a context of flags into an ordered list of entries, the apps to
 * open with and the state of the shelf-here entry, and the big table lists the expected plan for
 * each context. The smaller tests cover the group of each entry, the compare title and the text
 * form of the surfaces.
 */
#include "VeltripCore/Destinations/FinderMenuPolicy.h"

#include <gtest/gtest.h>

#include <set>

namespace veltrip {
namespace {

using Item = FinderMenuTopLevelItem;
using FinderMenuPolicy::FinderMenuGroup;

// The three flags stand for terminal, iterm and editor in that order, as the rows' expected open
// kinds show: {false, true, true} yields iterm and editor.
constexpr OpenAppAvailability terminalOnly{true, false, false};
constexpr OpenAppAvailability everyApp{true, true, true};
// With no app there is no open entry even if canOpen is set, as the empty toolbar row shows for
// the open kinds.
constexpr OpenAppAvailability noApp{false, false, false};

// One context with the plan expected for it. Rows use designated initializers, which must follow
// the order in which the context declares its fields; a flag left out of a row counts as not set.
struct PolicyCase {
    // Printed when a check fails, as the only sign of which row it was.
    const char* name;
    // Two flags are easily confused. On the items surface, hasSelection alone, with only the
    // targeted folder, gives the search, compare and copy-reference entries; moving, trashing,
    // tagging and deleting need hasExplicitSelection. On the container surface hasSelection is
    // enough for addToShelf.
    FinderMenuContext context;
    // Compared in order, so moving an entry in the menu means changing each row that lists it.
    // With isSingleSelection the rename entry is singleFileRename, otherwise an explicit selection
    // gets batchRename. The entries duplicateScan and tidyFolder appear only with a target folder,
    // and repeatLastTransfer only on the items surface with an explicit selection.
    std::vector<Item> items;
    // Filled only when canOpen is set, and then with the available apps in a fixed order. It can
    // be filled without an open entry in the menu: the full toolbar row lists three kinds but only
    // the entries shelf and addToShelf.
    std::vector<OpenAppKind> openKinds;
};

// One row per menu surface and kind of selection; each names every entry the menu shows, in order.
const PolicyCase policyCases[] = {
    {"items: one plain file with a folder, Terminal only",
     {.surface = FinderMenuSurface::items,
      .hasSelection = true,
      .hasExplicitSelection = true,
      .isSingleSelection = true,
      .hasTargetFolder = true,
      .canOpen = true,
      .openAppAvailability = terminalOnly},
     {Item::addToShelf, Item::shelf, Item::moveTo, Item::copyTo, Item::copyToDesktop, Item::moveToTrash,
      Item::singleFileRename, Item::editTags, Item::compress, Item::smartSelect, Item::compareSync,
      Item::duplicateScan, Item::tidyFolder, Item::copyReferences, Item::open, Item::activityHistory,
      Item::deleteImmediately, Item::preferences},
     {OpenAppKind::terminal}},
    {"items: several items with a last transfer",
     {.surface = FinderMenuSurface::items,
      .hasSelection = true,
      .hasExplicitSelection = true,
      .hasTargetFolder = true,
      .canOpen = true,
      .openAppAvailability = everyApp,
      .hasQuickActions = true,
      .hasLastTransfer = true},
     {Item::addToShelf,    Item::shelf,           Item::repeatLastTransfer, Item::moveTo,
      Item::copyTo,        Item::copyToDesktop,   Item::moveToTrash,        Item::batchRename,
      Item::editTags,      Item::compress,        Item::smartSelect,        Item::compareSync,
      Item::duplicateScan, Item::tidyFolder,      Item::copyReferences,     Item::open,
      Item::quickActions,  Item::activityHistory, Item::deleteImmediately,  Item::preferences},
     {OpenAppKind::terminal, OpenAppKind::iterm, OpenAppKind::editor}},
    {"items: one zip archive",
     {.surface = FinderMenuSurface::items,
      .hasSelection = true,
      .hasExplicitSelection = true,
      .isSingleSelection = true,
      .openAppAvailability = noApp,
      .isSingleZipSelection = true},
     {Item::addToShelf, Item::shelf, Item::moveTo, Item::copyTo, Item::copyToDesktop, Item::moveToTrash,
      Item::singleFileRename, Item::editTags, Item::compress, Item::extract, Item::smartSelect,
      Item::compareSync, Item::copyReferences, Item::activityHistory, Item::deleteImmediately,
      Item::preferences},
     {}},
    {"items: one image",
     {.surface = FinderMenuSurface::items,
      .hasSelection = true,
      .hasExplicitSelection = true,
      .isSingleSelection = true,
      .isSingleImageSelection = true,
      .isImageSelection = true},
     {Item::addToShelf, Item::shelf, Item::moveTo, Item::copyTo, Item::copyToDesktop, Item::moveToTrash,
      Item::singleFileRename, Item::editTags, Item::compress, Item::imageTools, Item::smartSelect,
      Item::compareSync, Item::copyReferences, Item::copyImage, Item::activityHistory,
      Item::deleteImmediately, Item::preferences},
     {}},
    {"items: several images with a last transfer",
     {.surface = FinderMenuSurface::items,
      .hasSelection = true,
      .hasExplicitSelection = true,
      .isImageSelection = true,
      .hasLastTransfer = true},
     {Item::addToShelf, Item::shelf, Item::repeatLastTransfer, Item::moveTo, Item::copyTo,
      Item::copyToDesktop, Item::moveToTrash, Item::batchRename, Item::editTags, Item::compress,
      Item::imageTools, Item::smartSelect, Item::compareSync, Item::copyReferences, Item::activityHistory,
      Item::deleteImmediately, Item::preferences},
     {}},
    {"items: only the single-selection flag",
     {.surface = FinderMenuSurface::items, .isSingleSelection = true, .openAppAvailability = noApp},
     {Item::shelf, Item::singleFileRename, Item::activityHistory, Item::preferences},
     {}},
    {"items: only the targeted folder; the last transfer needs a selection",
     {.surface = FinderMenuSurface::items,
      .hasSelection = true,
      .hasTargetFolder = true,
      .canOpen = true,
      .openAppAvailability = terminalOnly,
      .hasLastTransfer = true},
     {Item::shelf, Item::smartSelect, Item::compareSync, Item::duplicateScan, Item::tidyFolder,
      Item::copyReferences, Item::open, Item::activityHistory, Item::preferences},
     {OpenAppKind::terminal}},
    {"items: nothing at all",
     {.surface = FinderMenuSurface::items, .openAppAvailability = everyApp},
     {Item::shelf, Item::activityHistory, Item::preferences},
     {}},
    {"container: targeted folder",
     {.surface = FinderMenuSurface::container,
      .hasSelection = true,
      .hasTargetFolder = true,
      .canOpen = true,
      .openAppAvailability = {false, true, true},
      .hasQuickActions = true},
     {Item::addToShelf, Item::shelf, Item::smartSelect, Item::compareSync, Item::duplicateScan,
      Item::tidyFolder, Item::copyReferences, Item::open, Item::quickActions, Item::activityHistory,
      Item::preferences},
     {OpenAppKind::iterm, OpenAppKind::editor}},
    {"container: no target folder; item-only flags play no part",
     {.surface = FinderMenuSurface::container,
      .hasSelection = true,
      .hasExplicitSelection = true,
      .isSingleSelection = true,
      .canOpen = true,
      .openAppAvailability = terminalOnly,
      .hasQuickActions = true,
      .isSingleZipSelection = true,
      .isSingleImageSelection = true,
      .isImageSelection = true,
      .hasLastTransfer = true},
     {Item::addToShelf, Item::shelf, Item::copyReferences, Item::open, Item::quickActions,
      Item::activityHistory, Item::preferences},
     {OpenAppKind::terminal}},
    {"sidebar: same list as the container",
     {.surface = FinderMenuSurface::sidebar,
      .hasSelection = true,
      .hasExplicitSelection = true,
      .hasTargetFolder = true,
      .canOpen = true,
      .openAppAvailability = terminalOnly},
     {Item::addToShelf, Item::shelf, Item::smartSelect, Item::compareSync, Item::duplicateScan,
      Item::tidyFolder, Item::copyReferences, Item::open, Item::activityHistory, Item::preferences},
     {OpenAppKind::terminal}},
    {"sidebar: nothing",
     {.surface = FinderMenuSurface::sidebar, .openAppAvailability = noApp},
     {Item::shelf, Item::activityHistory, Item::preferences},
     {}},
    {"toolbar: a selection and every other flag",
     {.surface = FinderMenuSurface::toolbar,
      .hasSelection = true,
      .hasExplicitSelection = true,
      .isSingleSelection = true,
      .hasTargetFolder = true,
      .canOpen = true,
      .openAppAvailability = everyApp,
      .hasQuickActions = true,
      .isSingleZipSelection = true,
      .isSingleImageSelection = true,
      .isImageSelection = true,
      .hasLastTransfer = true},
     {Item::shelf, Item::addToShelf},
     {OpenAppKind::terminal, OpenAppKind::iterm, OpenAppKind::editor}},
    {"toolbar: nothing",
     {.surface = FinderMenuSurface::toolbar, .canOpen = true, .openAppAvailability = noApp},
     {Item::shelf},
     {}},
    {"items: open cannot resolve a folder although every app is there",
     {.surface = FinderMenuSurface::items,
      .hasSelection = true,
      .hasExplicitSelection = true,
      .hasTargetFolder = true,
      .openAppAvailability = everyApp},
     {Item::addToShelf, Item::shelf, Item::moveTo, Item::copyTo, Item::copyToDesktop, Item::moveToTrash,
      Item::batchRename, Item::editTags, Item::compress, Item::smartSelect, Item::compareSync,
      Item::duplicateScan, Item::tidyFolder, Item::copyReferences, Item::activityHistory,
      Item::deleteImmediately, Item::preferences},
     {}},
};

// Expectations do not stop the loop, so one run reports every row that differs.
TEST(FinderMenuPolicy, PlanPerSurfaceAndSelection) {
    for (const auto& c : policyCases) {
        const FinderMenuPlan plan = FinderMenuPolicy::plan(c.context);
        EXPECT_EQ(plan.topLevelItems, c.items) << c.name;
        // Checked apart from the entries, because the toolbar offers its apps without listing
        // Item::open.
        EXPECT_EQ(plan.openKinds, c.openKinds) << c.name;
        // Needs no column in the table: on each surface the value equals the target folder flag of
        // the row's own context.
        EXPECT_EQ(plan.shelfHereEnabled, c.context.hasTargetFolder) << c.name;
        // A set drops repeats, so the sizes agree only if each entry occurs once. This also
        // catches an entry doubled in both the plan and the expected row, which the comparison
        // above would accept.
        const std::set<Item> distinct(plan.topLevelItems.begin(), plan.topLevelItems.end());
        EXPECT_EQ(distinct.size(), plan.topLevelItems.size()) << c.name;
    }
}

// Sets one flag at a time, which the large table does not do for each surface.
TEST(FinderMenuPolicy, ShelfHereFollowsTheTargetFolderOnEverySurface) {
    for (auto surface : {FinderMenuSurface::items, FinderMenuSurface::container, FinderMenuSurface::sidebar,
                         FinderMenuSurface::toolbar}) {
        // A target folder is enough, without any selection.
        EXPECT_TRUE(FinderMenuPolicy::plan({.surface = surface, .hasTargetFolder = true}).shelfHereEnabled);
        // A selection without a target folder is not, so the two lines together rule out a rule
        // based on the selection.
        EXPECT_FALSE(FinderMenuPolicy::plan({.surface = surface, .hasSelection = true}).shelfHereEnabled);
    }
}

// The group of an entry does not depend on the context, so one row per entry is enough.
TEST(FinderMenuPolicy, GroupsOfTheEntries) {
    struct Case {
        Item item;
        FinderMenuGroup group;
    };
    // Each entry that occurs in policyCases has a row here; a new entry needs one too. Some groups
    // are not the obvious ones: deleteImmediately belongs to manage and not to send, where
    // moveToTrash is, and quickActions belongs to recents.
    const Case cases[] = {
        {Item::addToShelf, FinderMenuGroup::shelf},
        {Item::shelf, FinderMenuGroup::shelf},
        {Item::copyReferences, FinderMenuGroup::copyOpen},
        {Item::copyImage, FinderMenuGroup::copyOpen},
        {Item::open, FinderMenuGroup::copyOpen},
        {Item::imageTools, FinderMenuGroup::change},
        {Item::batchRename, FinderMenuGroup::change},
        {Item::singleFileRename, FinderMenuGroup::change},
        {Item::editTags, FinderMenuGroup::change},
        {Item::compress, FinderMenuGroup::change},
        {Item::extract, FinderMenuGroup::change},
        {Item::smartSelect, FinderMenuGroup::findCompare},
        {Item::compareSync, FinderMenuGroup::findCompare},
        {Item::duplicateScan, FinderMenuGroup::findCompare},
        {Item::tidyFolder, FinderMenuGroup::findCompare},
        {Item::repeatLastTransfer, FinderMenuGroup::send},
        {Item::moveTo, FinderMenuGroup::send},
        {Item::copyTo, FinderMenuGroup::send},
        {Item::copyToDesktop, FinderMenuGroup::send},
        {Item::moveToTrash, FinderMenuGroup::send},
        {Item::deleteImmediately, FinderMenuGroup::manage},
        {Item::quickActions, FinderMenuGroup::recents},
        {Item::activityHistory, FinderMenuGroup::recents},
        {Item::preferences, FinderMenuGroup::manage},
    };
    // A failing row prints the entry as its number in the enum.
    for (const auto& c : cases)
        EXPECT_EQ(FinderMenuPolicy::group(c.item), c.group) << static_cast<int>(c.item);
    // Only the two ends of the group order are fixed here; groups between them may change places
    // without failing this test.
    EXPECT_EQ(FinderMenuPolicy::allGroups.front(), FinderMenuGroup::shelf);
    EXPECT_EQ(FinderMenuPolicy::allGroups.back(), FinderMenuGroup::manage);
}

TEST(FinderMenuPolicy, CompareTitleNamesTwoSelectedFolders) {
    EXPECT_EQ(FinderMenuPolicy::compareSyncTitle(true), "Compare These 2 Folders\u2026");
    EXPECT_EQ(FinderMenuPolicy::compareSyncTitle(false), "Compare Folders\u2026");
}

// Reading back what toString wrote must give the same surface, which also means that no two
// surfaces may share a text.
TEST(FinderMenuSurface, TextsReadBack) {
    for (auto surface : {FinderMenuSurface::items, FinderMenuSurface::container, FinderMenuSurface::sidebar,
                         FinderMenuSurface::toolbar})
        EXPECT_EQ(fromString<FinderMenuSurface>(toString(surface)), surface);
    // The round trip would pass with any set of distinct texts, so one spelling is fixed by hand.
    EXPECT_EQ(toString(FinderMenuSurface::sidebar), "sidebar");
    // Reading is case-sensitive, and text that matches no surface gives nullopt and not a default.
    EXPECT_EQ(fromString<FinderMenuSurface>("Items"), std::nullopt);
    EXPECT_EQ(fromString<FinderMenuSurface>(""), std::nullopt);
}

} // namespace
} // namespace veltrip
