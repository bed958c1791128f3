/*
 * Checks that the menu command table has no gaps or doubles, that the choices of a row agree with
 * the numbering of their cases, and that log lines are filled in correctly. The first two tests
 * walk enum values from 0 up to a named last one, so they depend on the values being contiguous
 * and on that name staying last.
 */
#include "VeltripExtension/MenuCommand.h"

#include <gtest/gtest.h>

#include <set>

namespace veltrip {
namespace {

TEST(MenuCommand, EveryActionHasOneRowThatReadsAndSends) {
    std::set<MenuAction> seen;
    // Inserting an action a second time reports false, which is how a duplicate row is caught.
    for (const auto& row : MenuCommand::table()) {
        EXPECT_TRUE(seen.insert(row.action).second) << "two rows for action " << int(row.action);
        EXPECT_NE(row.read, nullptr) << int(row.action);
        EXPECT_FALSE(row.dispatchLine.empty()) << int(row.action);
    }
    for (int action = 0; action <= int(MenuAction::addToShelf); ++action) {
        const MenuCommand* row = MenuCommand::of(MenuAction(action));
        ASSERT_NE(row, nullptr) << "no row for action " << action;
        EXPECT_EQ(row->action, MenuAction(action));
    }
    // With the loop above this fixes the table's size: a row for an action numbered after
    // addToShelf makes the set one too large.
    EXPECT_EQ(seen.size(), std::size_t(MenuAction::addToShelf) + 1);
}

// A top-level entry of the menu plan is either a plain item of one row or one of the submenus the
// menu builds itself; an entry that is neither would silently vanish from every menu.
TEST(MenuCommand, EveryTopLevelEntryIsShown) {
    const std::set<FinderMenuTopLevelItem> submenus = {
        FinderMenuTopLevelItem::addToShelf,     FinderMenuTopLevelItem::shelf,
        FinderMenuTopLevelItem::copyReferences, FinderMenuTopLevelItem::open,
        FinderMenuTopLevelItem::moveTo,         FinderMenuTopLevelItem::copyTo,
        FinderMenuTopLevelItem::quickActions};
    for (int entry = 0; entry <= int(FinderMenuTopLevelItem::preferences); ++entry) {
        const auto item = FinderMenuTopLevelItem(entry);
        const MenuCommand* row = MenuCommand::of(item);
        // The two conditions must differ, so an entry with both a row and a place among the
        // submenus fails just as one with neither does.
        EXPECT_NE(row != nullptr, submenus.count(item) > 0) << "top-level entry " << entry;
        if (row) {
            EXPECT_FALSE(row->title.empty()) << "top-level entry " << entry;
        }
    }
}

TEST(MenuCommand, ChoicesFollowTheCasesTheirTagsName) {
    const MenuCommand* references = MenuCommand::of(MenuAction::copyReference);
    ASSERT_NE(references, nullptr);
    EXPECT_EQ(references->choices.size(), ReferenceCopyKinds::allCases.size());
    const MenuCommand* openIn = MenuCommand::of(MenuAction::openHere);
    ASSERT_NE(openIn, nullptr);
    // A tag is the position of a choice. With three choices, tags 0, 1 and 2 must survive the way
    // to a case and back, and 3 must give no case.
    for (long tag = 0; tag < long(openIn->choices.size()); ++tag)
        EXPECT_EQ(OpenAppKinds::number(*OpenAppKinds::fromNumber(tag)), tag);
    EXPECT_FALSE(OpenAppKinds::fromNumber(long(openIn->choices.size())).has_value());
}

TEST(MenuCommand, LinesTakeTheirArgumentsInOrder) {
    EXPECT_EQ(MenuCommand::line("moveToFavorite tag={} dest={} count={}", {"10001", "/a b", "2"}),
              "moveToFavorite tag=10001 dest=/a b count=2");
    EXPECT_EQ(MenuCommand::line("showActivityHistory", {}), "showActivityHistory");
    // Braces inside an argument are plain text: {Name} comes out unchanged, and the count still
    // lands in the second placeholder.
    EXPECT_EQ(MenuCommand::line("copyReference {} → app count={}", {"Copy {Name}", "1"}),
              "copyReference Copy {Name} → app count=1");
}

} // namespace
} // namespace veltrip
