#include "VeltripCore/Shuttle/ShuttleHotkeys.h"

#include <gtest/gtest.h>

namespace veltrip {
namespace {

TEST(ShuttleHotkeys, TheThreeShortcutsAndTheirTexts) {
    using ShuttleHotkeys::Hotkey;
    EXPECT_EQ(ShuttleHotkeys::carbonModifiers, 0x1800u);
    EXPECT_EQ(ShuttleHotkeys::stage, (Hotkey{1, 1, 0x1800, "S"}));
    EXPECT_EQ(ShuttleHotkeys::drop, (Hotkey{2, 2, 0x1800, "D"}));
    EXPECT_EQ(ShuttleHotkeys::shelf, (Hotkey{3, 0, 0x1800, "A"}));
    EXPECT_EQ(ShuttleHotkeys::all,
              (std::vector<Hotkey>{ShuttleHotkeys::stage, ShuttleHotkeys::drop, ShuttleHotkeys::shelf}));
    EXPECT_EQ(ShuttleHotkeys::stage.displayString(), "⌃⌥S");
    EXPECT_EQ(ShuttleHotkeys::drop.displayString(), "⌃⌥D");
    EXPECT_EQ(ShuttleHotkeys::shelf.displayString(), "⌃⌥A");
}

TEST(ShuttleHotkeys, DisplayStringOrdersModifiersAndUpperCasesTheLetter) {
    const struct {
        std::uint32_t modifiers;
        const char* letter;
        const char* expected;
    } cases[] = {
        {0x1A00, "x", "⌃⌥⇧X"}, {0x1B00, "x", "⌃⌥⇧⌘X"}, {0x0100, "k", "⌘K"},
        {0x0A00, "ä", "⌥⇧Ä"},  {0, "q", "Q"},          {0x1000, "", "⌃"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ShuttleHotkeys::displayString(c.modifiers, c.letter), c.expected) << c.expected;
}

TEST(ShuttleHotkeys, ClashNoteNamesTheFirstKnownRunningApp) {
    const std::string rectangleNote =
        "Rectangle is also running, and its recommended shortcuts use ⌃⌥D for First Third.  If one press of "
        "⌃⌥D also moves your window, change First Third in Rectangle's settings.";
    EXPECT_EQ(ShuttleHotkeys::clashNote(true, {"org.gnome.Nautilus", "com.knollsoft.Rectangle", "x"}),
              rectangleNote);
    EXPECT_EQ(ShuttleHotkeys::clashNote(true, {"com.knollsoft.Rectangle"}), rectangleNote);
    EXPECT_EQ(ShuttleHotkeys::clashNote(false, {"com.knollsoft.Rectangle"}), std::nullopt);
    EXPECT_EQ(ShuttleHotkeys::clashNote(true, {}), std::nullopt);
    EXPECT_EQ(ShuttleHotkeys::clashNote(true, {"org.gnome.Nautilus", "com.knollsoft.rectangle"}),
              std::nullopt);
}

TEST(ShuttleHotkeys, HeldKeysNoteNamesEveryKeyAnotherProgramHolds) {
    using namespace ShuttleHotkeys;
    const struct {
        bool shuttleOn;
        std::vector<Hotkey> held;
        std::optional<std::string> expected;
    } cases[] = {
        {true,
         {drop},
         "⌃⌥D is already taken by another program, so the shuttle can't use it.  Free it in that program or "
         "in your desktop's keyboard shortcuts, then switch the shuttle off and on again."},
        {true,
         {stage, drop},
         "⌃⌥S and ⌃⌥D are already taken by another program, so the shuttle can't use them.  Free them in "
         "that program or in your desktop's keyboard shortcuts, then switch the shuttle off and on again."},
        {true,
         {stage, drop, shelf},
         "⌃⌥S, ⌃⌥D and ⌃⌥A are already taken by another program, so the shuttle can't use them.  Free them "
         "in that program or in your desktop's keyboard shortcuts, then switch the shuttle off and on "
         "again."},
        {false, {drop}, std::nullopt},
        {true, {}, std::nullopt},
    };
    for (const auto& c : cases)
        EXPECT_EQ(heldKeysNote(c.shuttleOn, c.held), c.expected) << c.held.size();
}

} // namespace
} // namespace veltrip
