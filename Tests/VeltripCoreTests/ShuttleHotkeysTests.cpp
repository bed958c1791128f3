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
    EXPECT_EQ(ShuttleHotkeys::stage.displayString(), "Ctrl+Alt+S");
    EXPECT_EQ(ShuttleHotkeys::drop.displayString(), "Ctrl+Alt+D");
    EXPECT_EQ(ShuttleHotkeys::shelf.displayString(), "Ctrl+Alt+A");
}

TEST(ShuttleHotkeys, DisplayStringNamesModifiersAsAPcKeyboardDoesInOrderAndUpperCasesTheLetter) {
    const struct {
        std::uint32_t modifiers;
        const char* letter;
        const char* expected;
    } cases[] = {
        {0x1A00, "x", "Ctrl+Alt+Shift+X"},
        {0x1B00, "x", "Ctrl+Alt+Shift+Super+X"},
        {0x0100, "k", "Super+K"},
        {0x0A00, "ä", "Alt+Shift+Ä"},
        {0, "q", "Q"},
        {0x1000, "", "Ctrl+"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ShuttleHotkeys::displayString(c.modifiers, c.letter), c.expected) << c.expected;
}

TEST(ShuttleHotkeys, ClashNoteNamesTheFirstKnownRunningApp) {
    const std::string rectangleNote =
        "Rectangle is also running, and its recommended shortcuts use Ctrl+Alt+D for First Third.  If one "
        "press of "
        "Ctrl+Alt+D also moves your window, change First Third in Rectangle's settings.";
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
         "Ctrl+Alt+D is already taken by another program, so the shuttle can't use it.  Free it in that "
         "program or "
         "in your desktop's keyboard shortcuts, then switch the shuttle off and on again."},
        {true,
         {stage, drop},
         "Ctrl+Alt+S and Ctrl+Alt+D are already taken by another program, so the shuttle can't use them.  "
         "Free them in "
         "that program or in your desktop's keyboard shortcuts, then switch the shuttle off and on again."},
        {true,
         {stage, drop, shelf},
         "Ctrl+Alt+S, Ctrl+Alt+D and Ctrl+Alt+A are already taken by another program, so the shuttle can't "
         "use them.  Free them "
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

namespace veltrip {
namespace {

TEST(ShuttleHotkeys, TheUnavailableNoteSaysWhereTheShortcutsWork) {
    EXPECT_EQ(ShuttleHotkeys::unavailableNote(true), std::nullopt);
    EXPECT_EQ(ShuttleHotkeys::unavailableNote(false),
              "The shortcuts are not available in a Wayland session: keys reach a program there only through "
              "the desktop's own shortcuts. Sign in to an X11 session to use them.");
}

} // namespace
} // namespace veltrip
