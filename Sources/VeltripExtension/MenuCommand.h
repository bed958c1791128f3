#pragma once

#include "VeltripExtension/MenuItem.h"

#include "VeltripCore/Channel/VTCommand.h"
#include "VeltripCore/Destinations/FinderMenuTopLevelItem.h"
#include "VeltripCore/Destinations/OpenAppKind.h"
#include "VeltripCore/References/ReferenceCopyKind.h"

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace veltrip {

class VTFinderSync;

// One row of the menu program's command table: everything about one menu action, from the item that
// shows it to the command it sends. Which items a menu holds, and in what order, is FinderMenuPolicy's.
struct MenuCommand {
    // The menus list at most this many recent folders.
    static constexpr std::size_t recentLimit = 8;

    // What an item's tag means; the action reads it back when the item is chosen.
    enum class TagRule {
        // 0: the item carries nothing.
        none,
        // 1 in the menu for selected items, 2 in every other menu.
        menuKind,
        // The favourite's position, 10000 + the recent's position, or -1 for "Choose Folder…",
        // resolved against the destination lists as they are when the item is chosen.
        destination,
        // The saved Shelf set's position, resolved against the sets read when the item is chosen.
        shelfSetPosition,
        // The position among the row's choices (the reference kinds, the open-in tools).
        choicePosition,
        // The quick-action entry's tag, resolved against the lists read when the item is chosen.
        quickAction,
    };

    // One of several items of one action, told apart by the tag (its position here).
    struct Choice {
        std::string_view title;
        std::string_view symbol;
    };

    // Only the fields a command names are set; the others stay absent.
    struct Fields {
        std::vector<std::string> paths = {};
        std::optional<std::string> targetPath = {};
        std::optional<OpenAppKind> appKind = {};
        std::optional<std::string> renamePresetID = {};
        std::optional<std::string> syncPresetID = {};
        std::optional<ReferenceCopyKind> referenceKind = {};
    };

    // What one click asks for: a command to send with its dispatch line, one of the row's ignored
    // lines, or nothing at all (a tag no item of this action carries).
    struct Request {
        enum class Outcome { send, ignored, nothing };
        Outcome outcome = Outcome::nothing;
        std::size_t ignoredLine = 0;
        // The arguments of the line to log, in order.
        std::vector<std::string> lineArguments;
        // Set where the click picks the verb (a repeated transfer moves or copies as it did).
        std::optional<VTCommand::Verb> verb;
        Fields fields;

        static Request send(std::vector<std::string> lineArguments, Fields fields,
                            std::optional<VTCommand::Verb> verb = std::nullopt);
        static Request ignore(std::size_t ignoredLine, std::vector<std::string> lineArguments = {});
        static Request nothing();
    };
    using Read = Request (*)(const VTFinderSync&, const MenuItem& item);

    MenuAction action;
    // The item's title and symbol; empty where each item takes them from what it names (a
    // destination, a set, a preset) or from the row's choices. A title the menu computes (the
    // comparison, the repeated transfer) is given here as it reads when nothing better is known.
    std::string_view title = {};
    std::string_view symbol = {};
    MenuItem::Tint tint = MenuItem::Tint::text;
    TagRule tagRule = TagRule::none;
    std::vector<Choice> choices = {};
    // The top-level entry of the menu plan that shows this action as a plain item, if any.
    std::optional<FinderMenuTopLevelItem> topLevelItem = {};
    // The verb it sends.
    VTCommand::Verb verb;
    // The lines logged when its input is missing, in the order the checks run, and the line logged
    // before it sends; "{}" stands for each of a request's line arguments.
    std::vector<std::string_view> ignoredLines = {};
    std::string_view dispatchLine = {};
    // Reads the click's facts and the stored lists as they are now.
    Read read = nullptr;

    static const std::vector<MenuCommand>& table();
    // The row of an action, or none where the table lacks one.
    static const MenuCommand* of(MenuAction action);
    static const MenuCommand* of(FinderMenuTopLevelItem item);

    // The item that shows this action, with the tag given.
    MenuItem item(long tag = 0) const;
    // The line with a request's arguments in place of its "{}".
    static std::string line(std::string_view pattern, const std::vector<std::string>& arguments);
};

} // namespace veltrip
