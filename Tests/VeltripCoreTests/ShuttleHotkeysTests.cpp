/*
 * Pins down the shuttle's three shortcuts and the notes shown about them. A shortcut holds a
 * modifier mask and a letter, and displayString turns the two into text such as "Ctrl+Alt+S",
 * which several notes then quote. The note functions work from their arguments alone here: a flag,
 * the running apps, the held keys or the desktop's answer. Where there is nothing to say, the
 * clash, held-keys and unavailable notes are nullopt. Texts are compared nearly always as a whole,
 * so a change of wording has to be made here too.
 */
#include "VeltripCore/Shuttle/ShuttleHotkeys.h"

#include <gtest/gtest.h>

namespace veltrip {
namespace {

TEST(ShuttleHotkeys, TheThreeShortcutsAndTheirTexts) {
    using ShuttleHotkeys::Hotkey;
    // 0x1800 is 0x1000 for Ctrl plus 0x0800 for Alt, as the display cases in the next test bear
    // out.
    EXPECT_EQ(ShuttleHotkeys::carbonModifiers, 0x1800u);
    EXPECT_EQ(ShuttleHotkeys::stage, (Hotkey{1, 1, 0x1800, "S"}));
    EXPECT_EQ(ShuttleHotkeys::drop, (Hotkey{2, 2, 0x1800, "D"}));
    EXPECT_EQ(ShuttleHotkeys::shelf, (Hotkey{3, 0, 0x1800, "A"}));
    // The order matters as well as the content: vectors are equal only when their elements match
    // position by position.
    EXPECT_EQ(ShuttleHotkeys::all,
              (std::vector<Hotkey>{ShuttleHotkeys::stage, ShuttleHotkeys::drop, ShuttleHotkeys::shelf}));
    EXPECT_EQ(ShuttleHotkeys::stage.displayString(), "Ctrl+Alt+S");
    EXPECT_EQ(ShuttleHotkeys::drop.displayString(), "Ctrl+Alt+D");
    EXPECT_EQ(ShuttleHotkeys::shelf.displayString(), "Ctrl+Alt+A");
}

TEST(ShuttleHotkeys, DisplayStringNamesModifiersAsAPcKeyboardDoesInOrderAndUpperCasesTheLetter) {
    // The mask is read bit by bit in a fixed order. 0x1B00 is 0x1000 + 0x0800 + 0x0200 + 0x0100,
    // which gives Ctrl, Alt, Shift, Super. Upper-casing has to handle ä as well as ASCII, and an
    // empty letter leaves the plus sign at the end.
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
    // The two blanks after "First Third." are part of the expected text.
    const std::string rectangleNote =
        "Rectangle is also running, and its recommended shortcuts use Ctrl+Alt+D for First Third.  If one "
        "press of "
        "Ctrl+Alt+D also moves your window, change First Third in Rectangle's settings.";
    // The known id is found among others, wherever it stands in the list.
    EXPECT_EQ(ShuttleHotkeys::clashNote(true, {"org.gnome.Nautilus", "com.knollsoft.Rectangle", "x"}),
              rectangleNote);
    EXPECT_EQ(ShuttleHotkeys::clashNote(true, {"com.knollsoft.Rectangle"}), rectangleNote);
    // With the flag off there is no note, even though the known app is in the list.
    EXPECT_EQ(ShuttleHotkeys::clashNote(false, {"com.knollsoft.Rectangle"}), std::nullopt);
    EXPECT_EQ(ShuttleHotkeys::clashNote(true, {}), std::nullopt);
    // Ids are compared exactly: a small r in "rectangle" is enough to miss.
    EXPECT_EQ(ShuttleHotkeys::clashNote(true, {"org.gnome.Nautilus", "com.knollsoft.rectangle"}),
              std::nullopt);
}

TEST(ShuttleHotkeys, HeldKeysNoteNamesEveryKeyAnotherProgramHolds) {
    using namespace ShuttleHotkeys;
    // The grammar follows the number of held keys. One key takes "is", "it" and "Free it"; two or
    // three take "are", "them" and "Free them". Two names are joined by "and", while three have a
    // comma after the first and none before "and". No held keys, or a shuttle that is off, gives
    // no note.
    const struct {
        bool shuttleOn;
        std::vector<Hotkey> held;
        std::optional<std::string> expected;
    } cases[] = {
        {true,
         {drop},
         "Ctrl+Alt+D is already taken by another program, so the shuttle can't use it. Free it in that "
         "program or "
         "in your desktop's keyboard shortcuts, then switch the shuttle off and on again."},
        {true,
         {stage, drop},
         "Ctrl+Alt+S and Ctrl+Alt+D are already taken by another program, so the shuttle can't use them. "
         "Free them in "
         "that program or in your desktop's keyboard shortcuts, then switch the shuttle off and on again."},
        {true,
         {stage, drop, shelf},
         "Ctrl+Alt+S, Ctrl+Alt+D and Ctrl+Alt+A are already taken by another program, so the shuttle can't "
         "use them. Free them "
         "in that program or in your desktop's keyboard shortcuts, then switch the shuttle off and on "
         "again."},
        {false, {drop}, std::nullopt},
        {true, {}, std::nullopt},
    };
    // The number of held keys is printed on failure to tell the cases apart.
    for (const auto& c : cases)
        EXPECT_EQ(heldKeysNote(c.shuttleOn, c.held), c.expected) << c.held.size();
}

} // namespace
} // namespace veltrip

namespace veltrip {
namespace {

TEST(ShuttleHotkeys, TheUnavailableNoteSaysWhereTheShortcutsWork) {
    // The flag says whether the shortcuts are available, so true leaves nothing to explain.
    EXPECT_EQ(ShuttleHotkeys::unavailableNote(true), std::nullopt);
    EXPECT_EQ(ShuttleHotkeys::unavailableNote(false),
              "The shortcuts are not available in a Wayland session: keys reach a program there only through "
              "the desktop's own shortcuts. Sign in to an X11 session to use them.");
}

TEST(ShuttleHotkeys, EachShortcutHasANameAndADescriptionForTheDesktopsList) {
    using namespace ShuttleHotkeys;
    // These short words are separate from the descriptions below, so rewording a description
    // leaves the name as it was.
    EXPECT_EQ(name(stage), "stage");
    EXPECT_EQ(name(drop), "drop");
    EXPECT_EQ(name(shelf), "shelf");
    EXPECT_EQ(description(stage), "Stage the selection in the file manager on the Veltrip Shelf");
    EXPECT_EQ(description(drop), "Move the Veltrip Shelf's items into the folder open in the file manager");
    EXPECT_EQ(description(shelf), "Show or hide the Veltrip Shelf");
}

// What the desktop bound, in the desktop's own words for the keys; what it left without keys or
// did not bind; and, whenever staging or dropping has keys, that they cannot work in a Wayland
// session.
TEST(ShuttleHotkeys, TheDesktopNoteSaysWhatTheDesktopMadeOfTheShortcuts) {
    using namespace ShuttleHotkeys;
    using State = DesktopBinding::State;
    // The file manager's name is handed in and appears inside the sentence, so the note suits
    // whichever one is in use.
    const FileManagerName gnomeFiles{"GNOME Files"};
    // Kept apart because several expected texts end with it. It follows the ready text too, where
    // nothing has been bound yet.
    const std::string outOfReach =
        "Staging and dropping can't work in a Wayland session: they need the windows of "
        "GNOME Files, which Veltrip can't see there.";
    // A binding holds the state, the bound shortcuts with the desktop's text for their keys, and a
    // failure reason that is set into the sentence after "because". In someWithoutKeysOrLeftOut,
    // stage is listed with empty keys and drop is not listed at all, so each gets its own sentence
    // with its own remedy. Neither has keys, so outOfReach is left off. In onlyStaging, stage has
    // keys, so it is added.
    const struct {
        const char* name;
        DesktopBinding binding;
        std::string expected;
    } cases[] = {
        {"checking",
         {State::checking, {}, {}},
         "Checking whether your desktop binds global shortcuts in this Wayland session\u2026"},
        {"ready",
         {State::ready, {}, {}},
         "In a Wayland session your desktop binds the shortcuts: switching the shuttle on asks it to, and it "
         "may "
         "ask you to confirm them or choose other keys. " +
             outOfReach},
        {"binding",
         {State::binding, {}, {}},
         "Waiting for your desktop to bind the shortcuts; it may be asking you to confirm them."},
        {"refused",
         {State::refused, {}, {}},
         "The shortcuts were declined when your desktop asked, so the shuttle has none. Switch the shuttle "
         "off "
         "and on again to be asked again."},
        {"failed",
         {State::failed, {}, "it did not answer within 25 s"},
         "Your desktop did not bind the shortcuts because it did not answer within 25 s. Switch the shuttle "
         "off "
         "and on again to try again."},
        {"allBound",
         {State::bound, {{stage, "Ctrl+Alt+S"}, {drop, "Ctrl+Alt+D"}, {shelf, "Ctrl+Alt+A"}}, {}},
         "Your desktop bound Ctrl+Alt+S to stage the selection, Ctrl+Alt+D to drop the Shelf into the front "
         "folder and Ctrl+Alt+A to show or hide the Shelf. " +
             outOfReach},
        {"someWithoutKeysOrLeftOut",
         {State::bound, {{stage, ""}, {shelf, "Meta+Shift+A"}}, {}},
         "Your desktop bound Meta+Shift+A to show or hide the Shelf. It gave no keys to stage the selection: "
         "choose them in your desktop's shortcut settings. It bound nothing to drop the Shelf into the front "
         "folder. Switch the shuttle off and on again to ask again."},
        {"onlyStaging",
         {State::bound, {{stage, "Ctrl+Alt+S"}}, {}},
         "Your desktop bound Ctrl+Alt+S to stage the selection. It bound nothing to drop the Shelf into the "
         "front "
         "folder and show or hide the Shelf. Switch the shuttle off and on again to ask again. " +
             outOfReach},
        {"none",
         {State::bound, {}, {}},
         "Your desktop bound nothing to stage the selection, drop the Shelf into the front folder and show "
         "or "
         "hide the Shelf. Switch the shuttle off and on again to ask again."},
    };
    // The case's name is printed on failure, since the long texts are hard to tell apart.
    for (const auto& c : cases)
        EXPECT_EQ(desktopNote(c.binding, gnomeFiles), c.expected) << c.name;
    // An empty file manager name falls back to "the file manager". The comma in the searched text
    // makes sure that nothing else follows the name.
    EXPECT_NE(desktopNote({State::ready, {}, {}}, {}).find("the windows of the file manager,"),
              std::string::npos);
}

} // namespace
} // namespace veltrip
