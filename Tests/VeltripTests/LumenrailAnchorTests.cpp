/*
 * Checks where the tray menu opens when Lumenrail draws the app's icon itself. A fake bus hands
 * announcements and terminations straight to the anchor's handlers, and each change moves the
 * StatusItem between two states: the menu hangs on the item, or the item has a click action that
 * pops the menu at the announced place. Two lists record which way a click opened it. The anchor
 * must be started before it can hear the bus, and it flips the announced top-down position into
 * coordinates that grow upwards from the bottom of the screen.
 */
#include "GuiTest.h"

#include "Veltrip/Tray/LumenrailAnchor.h"

#include <QMenu>

#include <set>

namespace veltrip {
namespace {

class FakeLumenrailBus : public LumenrailBus {
public:
    void observeAnnouncements(std::function<void(const Announcement&)> handler) override {
        announcementHandlers.push_back(std::move(handler));
    }
    void observeTerminations(std::function<void(const std::string&)> handler) override {
        terminationHandlers.push_back(std::move(handler));
    }
    void requestAnnouncements() override { ++requests; }
    std::optional<std::int32_t> runningProcess(const std::string& prefix) override {
        // Kept so a test can check which identifier the anchor searches for; the answer is
        // `runningPid` whatever the prefix.
        lookedUpPrefix = prefix;
        return runningPid;
    }

    void announce(const Announcement& announcement) {
        for (const auto& handler : announcementHandlers)
            handler(announcement);
    }
    void terminate(const std::string& identifier) {
        for (const auto& handler : terminationHandlers)
            handler(identifier);
    }

    std::vector<std::function<void(const Announcement&)>> announcementHandlers;
    std::vector<std::function<void(const std::string&)>> terminationHandlers;
    int requests = 0;
    std::optional<std::int32_t> runningPid;
    std::string lookedUpPrefix;
};

struct Pop {
    QMenu* menu;
    QPoint point;
};

class LumenrailAnchorTest : public testing::GuiTest {
protected:
    void SetUp() override {
        GuiTest::SetUp();
        bus = std::make_shared<FakeLumenrailBus>();
        anchor = std::make_unique<LumenrailAnchor>(
            LumenrailAnchor::Services{bus, "com.olvane.veltrip", [this] { return screen; },
                                      [this](std::int32_t pid) {
                                          // Each liveness check is noted, so a test can tell a
                                          // process found alive from one that was never checked.
                                          checkedPids.push_back(pid);
                                          return deadPids.count(pid) > 0;
                                      },
                                      [this](QMenu* menu, QPoint point) {
                                          anchoredPops.push_back({menu, point});
                                      }});
        item = std::make_unique<StatusItem>();
        item->setMenuPresenter([this](QMenu* menu, QPoint point) { normalPops.push_back({menu, point}); });
        auto owned = std::make_unique<QMenu>();
        // Ownership moves to the anchor below; this pointer is only for comparing with the menu
        // that was popped or attached.
        menu = owned.get();
        anchor->start();
        anchor->attachMenu(std::move(owned), item.get());
    }
    void TearDown() override {
        // The anchor was given a plain pointer to the item, so it goes first.
        anchor.reset();
        item.reset();
        GuiTest::TearDown();
    }

    // Both halves must hold, here and in `detached()`: an item with a menu and an action, or with
    // neither, counts as neither state.
    bool attached() const { return item->menu() == menu && !item->hasAction(); }
    bool detached() const { return item->menu() == nullptr && item->hasAction(); }

    std::shared_ptr<FakeLumenrailBus> bus;
    std::optional<QRect> screen = QRect(0, 0, 1440, 900);
    std::set<std::int32_t> deadPids;
    std::vector<std::int32_t> checkedPids;
    std::vector<Pop> anchoredPops;
    std::vector<Pop> normalPops;
    std::unique_ptr<LumenrailAnchor> anchor;
    std::unique_ptr<StatusItem> item;
    QMenu* menu = nullptr;
};

TEST_F(LumenrailAnchorTest, WithoutAnnouncementsTheMenuHangsOnTheIcon) {
    EXPECT_TRUE(attached());
    EXPECT_EQ(bus->requests, 1);
    item->performClick();
    ASSERT_EQ(normalPops.size(), 1u);
    EXPECT_EQ(normalPops[0].menu, menu);
    EXPECT_TRUE(anchoredPops.empty());
}

TEST_F(LumenrailAnchorTest, ADrawnPositionPopsTheMenuFourPointsBelowIt) {
    bus->announce({{"com.olvane.veltrip", {100, 0, 22, 24}}});
    ASSERT_TRUE(anchor->drawn());
    // On a screen 900 high, an icon at y 0 and 24 high has its bottom edge at 900 - 0 - 24 = 876
    // counted upwards. The menu hangs 4 lower, at 872, which is 900 - 872 = 28 from the top.
    EXPECT_EQ(*anchor->drawn(), (LumenrailAnchor::Rect{100, 876, 22, 24}));
    EXPECT_EQ(anchor->anchorPoint(), QPointF(100, 872));
    EXPECT_TRUE(detached());

    item->performClick();
    ASSERT_EQ(anchoredPops.size(), 1u);
    EXPECT_EQ(anchoredPops[0].menu, menu);
    // On the desktop, y grows downwards: the drawn icon spans 0…24, the menu starts at 28.
    EXPECT_EQ(anchoredPops[0].point, QPoint(100, 28));
    EXPECT_TRUE(normalPops.empty());
}

TEST_F(LumenrailAnchorTest, AScreenBelowTheDesktopOriginShiftsThePopUp) {
    // The announced y counts from the top of the screen: the flipped value is 800 - 5 - 20 = 775,
    // and the menu starts at 100 + 5 + 20 + 4 = 129 on the desktop. The screen's own offset of 100
    // enters only the second sum.
    screen = QRect(0, 100, 1000, 800);
    bus->announce({{"com.olvane.veltrip", {10, 5, 20, 20}}});
    EXPECT_EQ(*anchor->drawn(), (LumenrailAnchor::Rect{10, 775, 20, 20}));
    item->performClick();
    ASSERT_EQ(anchoredPops.size(), 1u);
    EXPECT_EQ(anchoredPops[0].point, QPoint(10, 129));
}

TEST_F(LumenrailAnchorTest, AnnouncementsWithoutAValidEntryReattachTheMenu) {
    // An entry needs exactly four numbers and exactly the app's identifier. Three or five numbers,
    // another app, a longer identifier that begins with ours and an empty announcement all count
    // as no position.
    const std::vector<LumenrailBus::Announcement> invalid = {
        {{"com.olvane.veltrip", {100, 0, 22}}},
        {{"com.olvane.veltrip", {100, 0, 22, 24, 1}}},
        {{"com.other.app", {100, 0, 22, 24}}},
        {{"com.olvane.veltrip.Extension", {100, 0, 22, 24}}},
        {},
    };
    for (const auto& announcement : invalid) {
        // A valid position starts each round, so the menu is known to be off the item before the
        // invalid announcement puts it back.
        bus->announce({{"com.olvane.veltrip", {1, 2, 3, 4}}});
        ASSERT_TRUE(detached());
        bus->announce(announcement);
        EXPECT_FALSE(anchor->drawn());
        EXPECT_TRUE(attached());
    }
}

TEST_F(LumenrailAnchorTest, NoScreenForgetsTheAnchor) {
    bus->announce({{"com.olvane.veltrip", {1, 2, 3, 4}}});
    // The position cannot be flipped without a screen height, so even a valid entry drops the
    // anchor kept from before.
    screen.reset();
    bus->announce({{"com.olvane.veltrip", {1, 2, 3, 4}}});
    EXPECT_FALSE(anchor->drawn());
    EXPECT_TRUE(attached());
}

TEST_F(LumenrailAnchorTest, OnlyLumenrailsOwnEndClearsTheAnchor) {
    bus->runningPid = 4242;
    bus->announce({{"com.olvane.veltrip", {1, 2, 3, 4}}});
    EXPECT_EQ(bus->lookedUpPrefix, "com.olvane.Lumenrail");
    EXPECT_EQ(anchor->lumenrailPid(), 4242);
    // None of these begins with the full Lumenrail identifier: one has it in the middle, one is
    // cut short and one is the app itself.
    for (const char* other : {"org.example.com.olvane.Lumenrail", "com.olvane.Lumen", "com.olvane.veltrip"}) {
        bus->terminate(other);
        EXPECT_TRUE(detached()) << other;
    }
    // The plain identifier and one continued after a dot both count as Lumenrail. The position is
    // announced again each time because the previous end cleared it.
    for (const char* lumenrail : {"com.olvane.Lumenrail", "com.olvane.Lumenrail.Helper"}) {
        bus->announce({{"com.olvane.veltrip", {1, 2, 3, 4}}});
        bus->terminate(lumenrail);
        EXPECT_FALSE(anchor->drawn()) << lumenrail;
        EXPECT_TRUE(attached()) << lumenrail;
        // An announced end clears the position but keeps the process number.
        EXPECT_EQ(anchor->lumenrailPid(), 4242);
    }
}

// The click finds process 4242 dead, so the anchor forgets both position and process, hangs the
// menu back on the item and lets this same click open it there. The user does not have to click
// twice.
TEST_F(LumenrailAnchorTest, ADeadLumenrailFoundOnAClickOpensTheMenuTheNormalWay) {
    bus->runningPid = 4242;
    bus->announce({{"com.olvane.veltrip", {100, 0, 22, 24}}});
    deadPids.insert(4242);
    item->performClick();
    EXPECT_EQ(checkedPids, std::vector<std::int32_t>{4242});
    EXPECT_TRUE(anchoredPops.empty());
    ASSERT_EQ(normalPops.size(), 1u);
    EXPECT_EQ(normalPops[0].menu, menu);
    EXPECT_FALSE(anchor->drawn());
    EXPECT_FALSE(anchor->lumenrailPid());
    EXPECT_TRUE(attached());
}

TEST_F(LumenrailAnchorTest, ALiveLumenrailKeepsTheAnchor) {
    bus->runningPid = 4242;
    bus->announce({{"com.olvane.veltrip", {100, 0, 22, 24}}});
    item->performClick();
    EXPECT_EQ(checkedPids, std::vector<std::int32_t>{4242});
    EXPECT_EQ(anchoredPops.size(), 1u);
    EXPECT_TRUE(detached());
}

// With no process number there is nothing to check, and the announced position is used as it is.
TEST_F(LumenrailAnchorTest, WithoutAKnownProcessAClickPopsWithoutALivenessCheck) {
    bus->announce({{"com.olvane.veltrip", {100, 0, 22, 24}}});
    EXPECT_FALSE(anchor->lumenrailPid());
    item->performClick();
    EXPECT_TRUE(checkedPids.empty());
    EXPECT_EQ(anchoredPops.size(), 1u);
}

TEST_F(LumenrailAnchorTest, ALaterLookupThatFindsNothingKeepsTheKnownProcess) {
    bus->runningPid = 7;
    bus->announce({{"com.olvane.veltrip", {1, 2, 3, 4}}});
    // The second lookup comes back empty; the number 7 from the first must survive it, or later
    // clicks would skip the liveness check.
    bus->runningPid.reset();
    bus->announce({{"com.olvane.veltrip", {1, 2, 3, 4}}});
    EXPECT_EQ(anchor->lumenrailPid(), 7);
}

// SetUp has already started the anchor, so this is the second start. A second set of handlers
// would handle each announcement twice.
TEST_F(LumenrailAnchorTest, StartingTwiceListensAndAsksOnce) {
    anchor->start();
    EXPECT_EQ(bus->requests, 1);
    EXPECT_EQ(bus->announcementHandlers.size(), 1u);
    EXPECT_EQ(bus->terminationHandlers.size(), 1u);
}

TEST_F(LumenrailAnchorTest, ARemovedItemIsLetGoAndANewOneTakesOver) {
    bus->announce({{"com.olvane.veltrip", {1, 2, 3, 4}}});
    item.reset();
    // Reaches the anchor after its item is gone, so it must not touch the old pointer. It also
    // clears the position, which is why the next menu hangs on its item at first.
    bus->announce({});
    auto second = std::make_unique<StatusItem>();
    auto secondMenu = std::make_unique<QMenu>();
    QMenu* secondMenuPointer = secondMenu.get();
    anchor->attachMenu(std::move(secondMenu), second.get());
    EXPECT_EQ(second->menu(), secondMenuPointer);
    // The new item now follows the announcements as the first one did.
    bus->announce({{"com.olvane.veltrip", {1, 2, 3, 4}}});
    EXPECT_EQ(second->menu(), nullptr);
    EXPECT_TRUE(second->hasAction());
}

} // namespace
} // namespace veltrip
