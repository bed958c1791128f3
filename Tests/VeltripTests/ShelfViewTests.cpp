// The Shelf card through its widgets: the face for each state, the header and its menu, the footer
// with its destination line or hint, the actions and the two prompts.
#include "ShelfViewTest.h"
#include "ShownText.h"

#include "Veltrip/PanelWindow.h"
#include "Veltrip/Shelf/ShelfClickArea.h"

#include "VeltripCore/Channel/Preferences.h"

#include <QPushButton>
#include <QToolButton>

namespace veltrip {
namespace {

using Face = ShelfView::Face;
using Position = ShelfDockGeometry::Position;
using Strings = std::vector<std::string>;

// Drives the Shelf card by changing the model or clicking its real widgets, then reads back
// labels, menus, tooltips, heights and recorded calls. The view is built on the first view() call,
// so a test can prepare the model before the card exists or change it underneath a live one. After
// a model change the tests settle before they look at the card's widgets, while the overflow menu
// is asked for anew and read at once. Answers to prompts are queued before the click that opens
// them, and requests for settings or folders land in lists that the tests compare.
class ShelfCard : public testing::ShelfViewTest {
protected:
    // Sets the position and the dock edge that belongs to it together, so a test looping over
    // several positions never keeps the edge of the previous one.
    void place(Position position) {
        model().selectPosition(position);
        model().syncDockEdge(ShelfDockGeometry::dockEdge(position));
    }
    // Looks the button up by object name. The result is null when no push button has that name and
    // callers use it unchecked, so the names in the view and in these tests have to change
    // together.
    QPushButton* button(const char* name) {
        return view().findChild<QPushButton*>(QString::fromLatin1(name));
    }
    // Suits names that a single tool button has. Where several share one, as with
    // shelfOpenSettings, the tests go through findChildren and pick the visible one.
    QToolButton* toolButton(const char* name) {
        return view().findChild<QToolButton*>(QString::fromLatin1(name));
    }
    ShelfHerePolicy::Destination destination() {
        // Puts a file under dest before the folder is named, so the model is given a destination
        // with something on disk behind it.
        writeFile(path("dest/.keep"), "");
        return {path("dest"), "dest"};
    }
    int visibleFooterHeight() {
        auto* footer = view().findChild<QWidget*>(QStringLiteral("shelfFooter"));
        // A missing footer and a hidden one both count as height 0. isVisibleTo judges visibility
        // relative to the card, so the result doesn't depend on the card's own window being on
        // screen.
        return footer != nullptr && footer->isVisibleTo(&view()) ? footer->height() : 0;
    }
};

TEST_F(ShelfCard, PicksItsFaceFromPositionItemsTuckAndCollapse) {
    struct Case {
        Position position;
        bool items, untucked, collapsed;
        Face face;
        // True for a populated card cut down to its header, which is how collapsing looks at the
        // bottom and floating; on the left and right the rail takes its place.
        bool headerOnly;
        std::string text; // a label only this face shows, or the rail's count
    };
    // An empty docked Shelf is a tab until it is untucked, while an empty floating one is the open
    // card even with untucked false. The tab at the right shows no label at all, whereas at the
    // top and bottom it has room for the drop hint.
    const Case cases[] = {
        {Position::right, false, false, false, Face::emptyTab, false, ""},
        {Position::bottom, false, false, false, Face::emptyTab, false, "Drop files here to stage them"},
        {Position::top, false, false, false, Face::emptyTab, false, "Drop files here to stage them"},
        {Position::right, false, true, false, Face::untuckedEmptyCard, false,
         "Drop files here to stage them"},
        {Position::floating, false, false, false, Face::untuckedEmptyCard, false,
         "Drop files here to stage them"},
        {Position::right, true, false, true, Face::collapsedRail, false, "2"},
        {Position::left, true, false, true, Face::collapsedRail, false, "2"},
        {Position::bottom, true, false, true, Face::populatedCard, true, "2 items"},
        {Position::floating, true, false, true, Face::populatedCard, true, "2 items"},
        {Position::right, true, false, false, Face::populatedCard, false, "2 items"},
    };
    const std::string a = file("src/a.txt");
    const std::string b = file("src/b.txt");
    // Built once before the loop, so each case switches a live card from the face of the case
    // before it.
    view();
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(toString(c.position)) + (c.items ? " items" : " empty") +
                     (c.untucked ? " untucked" : "") + (c.collapsed ? " collapsed" : ""));
        // Items carry over between cases, so each one starts from an empty model and adds its two
        // files only if it needs them.
        model().clear();
        if (c.items)
            model().add({a, b});
        place(c.position);
        // The two flags come last, so they hold the case's values whatever clearing, adding and
        // placing did to them.
        model().setEmptyUntucked(c.untucked);
        model().setCollapsed(c.collapsed);
        settle();
        EXPECT_EQ(view().face(), c.face);
        // The face worked out from the model alone must agree with the one the widgets have
        // reached; a difference would mean the card is behind its model.
        EXPECT_EQ(ShelfView::faceFor(model()), c.face);
        EXPECT_EQ(view().showsHeaderOnly(), c.headerOnly);
        const auto labels = visibleLabels(view());
        // The streamed message is evaluated only when the check fails, so front() is not called on
        // an empty list.
        if (c.text.empty())
            EXPECT_TRUE(labels.empty()) << labels.front();
        else
            EXPECT_NE(std::find(labels.begin(), labels.end(), c.text), labels.end());
        // The rows and the footer show only on an open card.
        EXPECT_EQ(view().tableView()->isVisibleTo(&view()), c.face == Face::populatedCard && !c.headerOnly);
    }
}

// A floating Shelf has no tab to go back to, so its empty card is open because of the position and
// not because of the emptyUntucked flag.
TEST_F(ShelfCard, FloatingEmptyCardHasNoTuckControls) {
    place(Position::floating);
    view();
    ASSERT_EQ(view().face(), Face::untuckedEmptyCard);
    std::vector<ShelfClickArea*> shown;
    // The card's tree can hold click areas that aren't showing, so only the visible ones count.
    for (auto* area : view().findChildren<ShelfClickArea*>()) {
        if (area->isVisible())
            shown.push_back(area);
    }
    ASSERT_EQ(shown.size(), 1u); // the tray alone
    EXPECT_EQ(shown[0]->toolTip().toStdString(), "Shelf - drop files here to stage them");
    // The click must change neither the face nor the flag. A flag set here would leave the Shelf
    // untucked once it was docked again.
    shown[0]->click();
    settle();
    EXPECT_EQ(view().face(), Face::untuckedEmptyCard);
    EXPECT_FALSE(model().emptyUntucked());
}

TEST_F(ShelfCard, ClicksUntuckTuckCollapseAndExpand) {
    std::vector<Face> faces;
    view();
    // Connected after view() has built and settled the card, so the list starts with the first
    // change and not with the initial tab.
    QObject::connect(&view(), &ShelfView::faceChanged, [&](Face face) { faces.push_back(face); });
    // Finds an area by its tooltip among those visible now. It is asked again after each step
    // because a click changes which areas show.
    const auto visibleArea = [&](const std::string& tip) -> ShelfClickArea* {
        for (auto* area : view().findChildren<ShelfClickArea*>()) {
            if (area->isVisible() && area->toolTip().toStdString() == tip)
                return area;
        }
        return nullptr;
    };
    // ASSERT ends the test here when the area is missing, before the next line would call click()
    // on null.
    ASSERT_NE(visibleArea("Untuck the Shelf - drop files here to stage them"), nullptr);
    visibleArea("Untuck the Shelf - drop files here to stage them")->click();
    settle();
    EXPECT_TRUE(model().emptyUntucked());
    ASSERT_NE(visibleArea("Tuck the Shelf back into its tab"), nullptr);
    visibleArea("Tuck the Shelf back into its tab")->click();
    settle();
    EXPECT_FALSE(model().emptyUntucked());

    // The first item takes the tucked Shelf straight from its tab to the populated card, with no
    // untucked card in between, as the recorded faces show.
    model().add({file("src/a.txt")});
    settle();
    toolButton("shelfCollapse")->click();
    settle();
    EXPECT_TRUE(model().isCollapsed());
    ASSERT_NE(visibleArea("Expand Shelf"), nullptr);
    visibleArea("Expand Shelf")->click();
    settle();
    EXPECT_FALSE(model().isCollapsed());
    EXPECT_EQ(toolButton("shelfCollapse")->toolTip().toStdString(), "Collapse Shelf");
    // Five changes for five actions: untuck, tuck, add, collapse, expand. A face reported twice or
    // a passing one in between would make the list longer.
    EXPECT_EQ(faces, (std::vector<Face>{Face::untuckedEmptyCard, Face::emptyTab, Face::populatedCard,
                                        Face::collapsedRail, Face::populatedCard}));
}

// The footer is 32 points with its actions alone and 48 with a line of text, so the line takes 16
// points whether it holds a hint or the destination.
TEST_F(ShelfCard, FooterIsTallerWhileADestinationOrAHintShows) {
    model().add({file("src/a.txt")});
    view();
    EXPECT_EQ(visibleFooterHeight(), 32);
    model().setAccessibilityNeeded(true);
    settle();
    EXPECT_EQ(visibleFooterHeight(), 48);
    // The hint is switched off in the same step as the destination arrives, so the 48 points that
    // follow can only come from the destination line.
    model().setAccessibilityNeeded(false);
    model().updateDestination(destination());
    settle();
    EXPECT_EQ(visibleFooterHeight(), 48);
    EXPECT_EQ(view().footerHeight(), 48);
}

TEST_F(ShelfCard, DestinationLineWinsOverHintsAndAccessOverAutomation) {
    model().add({file("src/a.txt")});
    // Both reasons hold at once, yet only the one about the window list may show; the blocked
    // folder gets its turn when this flag is cleared.
    model().setAccessibilityNeeded(true);
    model().setFinderFolderBlocked(true);
    view();
    // The results are compared as whole lists, so a second visible label in the footer fails the
    // check as surely as a wrong text.
    auto footer = [&] { return visibleLabels(*view().findChild<QWidget*>(QStringLiteral("shelfFooter"))); };
    EXPECT_EQ(footer(), Strings{"The window manager doesn\u2019t list its windows."});
    // Called on the spot to pick the one visible button among those sharing this name. The pointer
    // is kept, so the test can see later that this very button has gone.
    auto* open = [&]() -> QToolButton* {
        for (auto* button : view().findChildren<QToolButton*>(QStringLiteral("shelfOpenSettings"))) {
            if (button->isVisible())
                return button;
        }
        return nullptr;
    }();
    ASSERT_NE(open, nullptr);
    EXPECT_EQ(open->text().toStdString(), "Details");
    open->click();
    EXPECT_EQ(settingsOpened_, std::vector<SetupHealthSettingsPane>{SetupHealthSettingsPane::accessibility});

    model().setAccessibilityNeeded(false);
    settle();
    EXPECT_EQ(footer(), Strings{"Can\u2019t read the folder open in the file manager."});
    // Until the file manager's name is known the text speaks of it in general; with the name set,
    // the same hint uses it.
    model().setFileManager({"Nemo"});
    settle();
    EXPECT_EQ(footer(), Strings{"Can\u2019t read the folder open in Nemo."});
    // The button of the first hint must be hidden now, as the hint about the folder comes with
    // another text and tooltip.
    EXPECT_EQ(open->isVisible(), false);
    for (auto* button : view().findChildren<QToolButton*>(QStringLiteral("shelfOpenSettings"))) {
        if (button->isVisible()) {
            EXPECT_EQ(button->text().toStdString(), "Set Up");
            EXPECT_EQ(
                button->toolTip().toStdString(),
                "Starts Nemo and turns on its setting that puts the full path in window titles, so Move "
                "Here, Copy Here and New Folder can see the folder open in it.");
        }
    }

    // finderFolderBlocked is still set here, so the destination line has to win over a hint that
    // would otherwise show.
    model().updateDestination(destination());
    settle();
    const auto shown = footer();
    EXPECT_EQ(std::count(shown.begin(), shown.end(), "dest"), 1);
    EXPECT_EQ(std::count(shown.begin(), shown.end(), path("dest")), 1);
    // Name and path make two labels, which leaves no room for a leftover hint.
    EXPECT_EQ(shown.size(), 2u);
    EXPECT_EQ(toolButton("shelfDestinationOpen")->toolTip().toStdString(), "Open dest in Nemo");
    toolButton("shelfDestinationOpen")->click();
    EXPECT_EQ(workspace_.opens(), Strings{path("dest")});
}

TEST_F(ShelfCard, WhereNoWindowCanBeSeenTheFooterSaysWhyAndWhatStillWorks) {
    model().add({file("src/a.txt")});
    model().setFileManager({"GNOME Files"});
    model().setWindowsUnseen(true);
    // Also set, so that the text checked below proves that unseen windows come before a blocked
    // folder.
    model().setFinderFolderBlocked(true);
    view();
    auto* footer = view().findChild<QWidget*>(QStringLiteral("shelfFooter"));
    EXPECT_EQ(visibleLabels(*footer), Strings{"Wayland hides the folder: use Move Shelf Here"});
    // Whole on the floating card, which is as narrow as the Shelf gets there: what still works is
    // not cut off.
    view().resize(320, 400);
    for (const auto* label : footer->findChildren<ElidingLabel*>())
        if (label->isVisible()) {
            // text() is what the label displays and fullText() what it was given; they are equal
            // only when nothing was cut off.
            EXPECT_EQ(label->text().toStdString(), label->fullText().toStdString());
        }
    // The other two reasons come with a button to act on; this one must show none.
    for (auto* button : view().findChildren<QToolButton*>(QStringLiteral("shelfOpenSettings")))
        EXPECT_FALSE(button->isVisible()) << button->text().toStdString();
    // One label is visible in the footer, as checked above, so the loop ends with its tooltip.
    std::string tip;
    for (const auto* label : footer->findChildren<ElidingLabel*>())
        if (label->isVisible())
            tip = label->toolTip().toStdString();
    EXPECT_EQ(tip,
              "In a Wayland session Veltrip can\u2019t see the windows of GNOME Files, so it can\u2019t tell "
              "which folder is open there. Use Move Shelf Here or Copy Shelf Here in the Veltrip menu of "
              "that folder, or sign in to an X11 session for the Shelf to follow GNOME Files.");
    EXPECT_EQ(view().footerHeight(), 48);
    // The hint names another way to move the files, but the button itself still has no destination
    // to work with.
    EXPECT_FALSE(button("shelfMoveHere")->isEnabled());
}

TEST_F(ShelfCard, ActionsFollowTheTransferTestAndTheScope) {
    const std::string a = file("src/a.txt");
    model().add({a, file("src/b.txt")});
    int moves = 0;
    int copies = 0;
    model().onMoveHere = [&] { ++moves; };
    model().onCopyHere = [&] { ++copies; };
    view();
    EXPECT_FALSE(button("shelfMoveHere")->isEnabled()); // no destination
    model().updateDestination(destination());
    settle();
    EXPECT_TRUE(button("shelfMoveHere")->isEnabled());
    EXPECT_EQ(button("shelfMoveHere")->toolTip().toStdString(), "Move Shelf items to the destination");
    // With nothing selected the actions cover the whole Shelf and the tooltip says "Shelf items";
    // selecting one of the two files narrows them to "selected item".
    model().select({idOf(a)});
    settle();
    EXPECT_EQ(button("shelfCopyHere")->toolTip().toStdString(), "Copy selected item to the destination");
    EXPECT_EQ(button("shelfNewFolder")->toolTip().toStdString(),
              "Create a new folder in the destination and move selected item into it");
    button("shelfMoveHere")->click();
    button("shelfCopyHere")->click();
    // One call for each click, checked without settling, so the buttons have to call the model's
    // callbacks directly.
    EXPECT_EQ(moves, 1);
    EXPECT_EQ(copies, 1);
    // A selection whose only item went missing leaves nothing to transfer.
    ASSERT_EQ(::unlink(a.c_str()), 0);
    // The model learns of the deleted file only through this call. The other file is still there
    // but not selected, so it doesn't keep the actions enabled.
    model().refreshMissingItems();
    settle();
    EXPECT_FALSE(button("shelfCopyHere")->isEnabled());
}

TEST_F(ShelfCard, ActionsDropTheirIconsWhenTheFooterIsNarrow) {
    model().add({file("src/a.txt")});
    view();
    EXPECT_TRUE(view().actionsShowIcons());
    EXPECT_FALSE(button("shelfMoveHere")->icon().isNull());
    // Only the width changes, from 320 to 180, so the missing icons are down to the width alone.
    view().resize(180, 640);
    settle();
    EXPECT_FALSE(view().actionsShowIcons());
    EXPECT_TRUE(button("shelfMoveHere")->icon().isNull());
    // The words must stay when the icon goes, or the button would say nothing.
    EXPECT_EQ(button("shelfMoveHere")->text().toStdString(), "Move Here");
    // Going back to the first width must bring the icons back, so the switch works in both
    // directions on a live card.
    view().resize(320, 640);
    settle();
    EXPECT_TRUE(view().actionsShowIcons());
}

// No empty check boxes: only the chosen position shows a mark, as its image.
TEST_F(ShelfCard, ThePositionMenuMarksTheChosenEntryWithACheckMarkImageAlone) {
    // No file manager has been named in this test, so the titles use the general words.
    const QString titles[] = {"Beside the File Manager (Right)", "Beside the File Manager (Left)",
                              "Below the File Manager (Bottom)", "Above the File Manager (Top)",
                              "Separate Window (Drag Anywhere)"};
    for (const Position chosen : {Position::right, Position::bottom, Position::floating}) {
        place(chosen);
        int marked = 0;
        for (const QString& title : titles) {
            // The menu is asked for again at each lookup, so it shows the position placed last.
            const QAction* action = entry(*view().overflowMenu(), title.toStdString());
            ASSERT_NE(action, nullptr) << title.toStdString();
            // A checkable action could draw an empty box beside the other four entries, so the
            // mark is kept in a property and shown as an icon.
            EXPECT_FALSE(action->isCheckable()) << title.toStdString();
            if (action->property("marked").toBool()) {
                ++marked;
                EXPECT_FALSE(action->icon().isNull()) << title.toStdString();
            } else {
                EXPECT_TRUE(action->icon().isNull()) << title.toStdString();
            }
        }
        EXPECT_EQ(marked, 1);
    }
}

TEST_F(ShelfCard, OverflowMenuFollowsSetsPositionAndMissingItems) {
    model().setFileManager({"GNOME Files"});
    view();
    // With nothing staged, Save and Clear are there but disabled, and the saved sets have no
    // section because there are none.
    EXPECT_EQ(lines(*view().overflowMenu()),
              (Strings{"Save Shelf as Set… (off)", "---", "[Shelf Position]", "✓ Beside GNOME Files (Right)",
                       "Beside GNOME Files (Left)", "Below GNOME Files (Bottom)", "Above GNOME Files (Top)",
                       "Separate Window (Drag Anywhere)", "---", "Hold Ctrl and drag to select rows (off)",
                       "---", "Clear Shelf (off)", "---", "Hide Shelf"}));

    const std::string a = file("src/a.txt");
    const std::string b = file("src/b.txt");
    model().add({a, b, file("src/c.txt")});
    model().saveCurrentAsSet("Work");
    // Deleted only after the set was saved, so the set counts three references while the Shelf is
    // missing one.
    ASSERT_EQ(::unlink(a.c_str()), 0);
    model().refreshMissingItems();
    Strings menu = lines(*view().overflowMenu());
    // Only the top four lines are compared as a block; the entries further down are looked up by
    // title.
    EXPECT_EQ(Strings(menu.begin(), menu.begin() + 4),
              (Strings{"Save Shelf as Set…", "[Saved Sets]", "Work (3) >", "---"}));
    EXPECT_NE(std::find(menu.begin(), menu.end(), "Remove Missing Reference"), menu.end());
    QMenu* set = entry(*view().overflowMenu(), "Work (3)")->menu();
    EXPECT_EQ(lines(*set), (Strings{"Reopen in GNOME Files", "Add to Shelf", "Delete Set"}));

    // A second missing file turns the entry's title into its plural, so the lookups by title here
    // depend on the number missing.
    ASSERT_EQ(::unlink(b.c_str()), 0);
    model().refreshMissingItems();
    menu = lines(*view().overflowMenu());
    EXPECT_NE(std::find(menu.begin(), menu.end(), "Remove Missing References"), menu.end());
    entry(*view().overflowMenu(), "Remove Missing References")->trigger();
    // Removing takes out both missing references, a and b, and leaves the file that still exists.
    EXPECT_EQ(paths(), Strings{path("src/c.txt")});

    int hides = 0;
    model().onRequestHide = [&] { ++hides; };
    entry(*view().overflowMenu(), "Below GNOME Files (Bottom)")->trigger();
    EXPECT_EQ(model().shelfPosition(), Position::bottom);
    menu = lines(*view().overflowMenu());
    EXPECT_NE(std::find(menu.begin(), menu.end(), "✓ Below GNOME Files (Bottom)"), menu.end());
    EXPECT_NE(std::find(menu.begin(), menu.end(), "Beside GNOME Files (Right)"), menu.end());
    entry(*view().overflowMenu(), "Hide Shelf")->trigger();
    toolButton("shelfHide")->click();
    // The menu entry and the header's button each ask once through the same callback, which makes
    // two.
    EXPECT_EQ(hides, 2);

    entry(*entry(*view().overflowMenu(), "Work (3)")->menu(), "Delete Set")->trigger();
    EXPECT_TRUE(model().savedSets().empty());
    entry(*view().overflowMenu(), "Clear Shelf")->trigger();
    EXPECT_TRUE(model().items().empty());
}

// An item, a saved set and a destination of names that look like markup show as they are.
TEST_F(ShelfCard, NamesShowAsTheyAre) {
    // In Qt an ampersand in a menu or button text marks a shortcut letter, and a tag can turn a
    // label into rich text, so this name would show wrongly wherever it is passed on raw.
    const std::string name = "EXIF date & <b>bold";
    model().add({file("src/" + name + ".txt"), file("src/b.txt")});
    // The closing tag goes on the set's name alone, as its slash could not be part of a file name.
    model().saveCurrentAsSet(name + "</b>");
    writeFile(path(name + "/.keep"), "");
    model().updateDestination(ShelfHerePolicy::Destination{path(name), name});
    settle();
    auto texts = testing::shownTexts(&view());
    // Saved sets are listed in the menu, so its texts are gathered along with the card's.
    const auto menu = testing::shownTexts(view().overflowMenu());
    texts.insert(texts.end(), menu.begin(), menu.end());
    const auto shows = std::count_if(texts.begin(), texts.end(), [&](const testing::ShownText& text) {
        return text.text.contains(QString::fromStdString(name));
    });
    // At least three and not exactly three, because a name may be shown in more than one place.
    EXPECT_GE(shows, 3) << "the item, the set and the destination";
    for (const auto& wrong : testing::misshown(texts, QString::fromStdString(name), 9))
        ADD_FAILURE() << wrong;
    for (const auto& label : testing::labelsGuessingMarkup(&view()))
        ADD_FAILURE() << "a label leaves Qt to guess whether its text is markup: " << label;
}

TEST_F(ShelfCard, SavePromptPassesTheNameAsTyped) {
    model().add({file("src/a.txt"), file("src/b.txt")});
    view();
    // Queued before the trigger, because the prompt opens and is answered while trigger() runs.
    // The number is the button's index, 0 for Save and 1 for Cancel, and the text is what was
    // typed.
    alerts_.willAnswer(0, "");
    entry(*view().overflowMenu(), "Save Shelf as Set…")->trigger();
    ASSERT_EQ(alerts_.shown().size(), 1u);
    const Alert& prompt = alerts_.shown()[0];
    EXPECT_EQ(prompt.messageText, "Save Shelf as Set");
    EXPECT_EQ(prompt.informativeText,
              "Save the current Shelf references as a named set you can restore later. "
              "Reusing a name updates that set.");
    EXPECT_EQ(prompt.buttons, (Strings{"Save", "Cancel"}));
    EXPECT_EQ(prompt.textField, std::optional<std::string>(""));
    EXPECT_EQ(prompt.textFieldPlaceholder, "Set name");
    // Save with an empty name stores no set and only leaves this line in the log.
    EXPECT_TRUE(logged("shelf set: save no-op name="));
    EXPECT_TRUE(model().savedSets().empty());

    // Cancel must win even though a usable name was typed.
    alerts_.willAnswer(1, "Ignored");
    entry(*view().overflowMenu(), "Save Shelf as Set…")->trigger();
    EXPECT_TRUE(model().savedSets().empty());
    alerts_.willAnswer(0, " Trip ");
    entry(*view().overflowMenu(), "Save Shelf as Set…")->trigger();
    // The field starts empty again, not with the name typed into the cancelled prompt.
    EXPECT_EQ(alerts_.shown().back().textField, std::optional<std::string>(""));
    ASSERT_EQ(model().savedSets().size(), 1u);
    // The spaces around " Trip " are gone from the logged name, and the two staged files give the
    // count.
    EXPECT_TRUE(logged("shelf set: saved name=Trip count=2"));
}

TEST_F(ShelfCard, NewFolderPromptCreatesOnlyWhileTheDestinationStays) {
    model().add({file("src/a.txt")});
    model().updateDestination(destination());
    std::vector<std::string> created;
    model().onNewFolder = [&](const std::string& name) { created.push_back(name); };
    view();
    alerts_.willAnswer(0, "Stuff");
    button("shelfNewFolder")->click();
    ASSERT_EQ(alerts_.shown().size(), 1u);
    EXPECT_EQ(alerts_.shown()[0].messageText, "Move to New Folder");
    EXPECT_EQ(alerts_.shown()[0].informativeText,
              "Create a new folder in the destination and move Shelf items into it.");
    EXPECT_EQ(alerts_.shown()[0].textField, std::optional<std::string>("New Folder"));
    EXPECT_EQ(alerts_.shown()[0].textFieldPlaceholder, "Folder name");
    EXPECT_EQ(created, Strings{"Stuff"});

    // Runs while the second prompt is open: the destination disappears between the click and the
    // answer.
    alerts_.whileOpen([&] { model().updateDestination(std::nullopt); });
    alerts_.willAnswer(0, "Later");
    button("shelfNewFolder")->click();
    // Two prompts were shown but one folder was created, so the second answer was dropped after
    // the prompt and the prompt itself was not skipped.
    EXPECT_EQ(alerts_.shown().size(), 2u);
    EXPECT_EQ(created, Strings{"Stuff"});
}

} // namespace
} // namespace veltrip
