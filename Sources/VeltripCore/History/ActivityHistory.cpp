/*
 * Keeps the record of a finished file operation and derives the rest from it: counts, result
 * lines, JSON in both directions, sources to retry, undo steps and a text summary. makeEntry and
 * imageToolsEntry build an Entry from reports, toJSON or encoded write it, and entryFromJSON reads
 * it back. The fromString specialisations at the end turn written words into enum values again.
 * Nothing is kept between calls, and the undo functions learn about the disk only through the
 * predicate they are given.
 */
#include "VeltripCore/History/ActivityHistory.h"

#include "VeltripCore/Destinations/Favorites.h"
#include "VeltripCore/Foundation/JsonCoding.h"
#include "VeltripCore/Foundation/JsonWriting.h"
#include "VeltripCore/References/ReferenceFormat.h"

#include <fmt/format.h>
#include <unicode/datefmt.h>
#include <unicode/locid.h>
#include <unicode/timezone.h>
#include <unicode/unistr.h>

#include <algorithm>
#include <array>
#include <memory>

namespace veltrip::ActivityHistory {

namespace {

// The history window's word for each outcome, in the order of the cases.
constexpr std::array<std::string_view, 8> outcomeNames = {
    "Completed", "Skipped", "No-op", "Self-skipped", "Rejected", "Missing", "Cancelled", "Failed",
};

int countOf(const Entry& entry, Outcome outcome) {
    return static_cast<int>(std::count_if(entry.items.begin(), entry.items.end(),
                                          [outcome](const Item& item) { return item.outcome == outcome; }));
}

} // namespace

// These words are the ones written to JSON, and fromString finds a kind by comparing with them, so
// changing one makes entries already written unreadable. The return after the switch serves only a
// value outside the enum.
std::string_view toString(OperationKind kind) {
    switch (kind) {
    case OperationKind::move:
        return "move";
    case OperationKind::copy:
        return "copy";
    case OperationKind::trash:
        return "trash";
    }
    return "copy";
}

// Whatever is not a move is recorded as a copy.
OperationKind operationKind(FileOpKind kind) {
    return kind == FileOpKind::move ? OperationKind::move : OperationKind::copy;
}

// The stored words for undo actions, matched again by fromString; they are not meant for display.
std::string_view toString(UndoAction action) {
    switch (action) {
    case UndoAction::moveBack:
        return "moveBack";
    case UndoAction::trashCreatedCopy:
        return "trashCreatedCopy";
    case UndoAction::restoreFromTrash:
        return "restoreFromTrash";
    }
    return "moveBack";
}

std::string_view displayName(OperationKind kind) {
    switch (kind) {
    case OperationKind::move:
        return "Move";
    case OperationKind::copy:
        return "Copy";
    case OperationKind::trash:
        return "Trash";
    }
    return "Copy";
}

std::string_view displayName(Outcome outcome) {
    // The enum's value is the index, so a case added or moved in Outcome needs the same change in
    // outcomeNames.
    return outcomeNames[static_cast<std::size_t>(outcome)];
}

std::string_view displayName(ConflictChoice choice) {
    switch (choice) {
    case ConflictChoice::keepBoth:
        return "Keep Both";
    case ConflictChoice::replace:
        return "Replace";
    case ConflictChoice::skip:
        return "Skip";
    }
    return "Keep Both";
}

int Entry::completedCount() const {
    return countOf(*this, Outcome::completed);
}

int Entry::failedCount() const {
    return countOf(*this, Outcome::failed);
}

int Entry::cancelledCount() const {
    return countOf(*this, Outcome::cancelled);
}

// What remains after the other three counts, so no-op, self-skipped, rejected and missing items
// are in it as well. Ten items with six completed, one failed and one cancelled give two.
int Entry::skippedCount() const {
    return static_cast<int>(items.size()) - completedCount() - failedCount() - cancelledCount();
}

// The completed count is shown even when it is zero, the others only when they are not: "3
// completed | 1 failed".
std::string Entry::resultLine() const {
    std::string line = fmt::format("{} completed", completedCount());
    if (const int failed = failedCount(); failed != 0)
        line += fmt::format(" | {} failed", failed);
    if (const int skipped = skippedCount(); skipped != 0)
        line += fmt::format(" | {} skipped", skipped);
    if (const int cancelled = cancelledCount(); cancelled != 0)
        line += fmt::format(" | {} cancelled", cancelled);
    return line;
}

std::string Entry::shownResult() const {
    return undoneAt ? resultLine() + " | undone" : resultLine();
}

nlohmann::json toJSON(const Item& item) {
    using namespace JsonCoding;
    nlohmann::json object;
    setText(object, "id", item.id);
    setText(object, "source", item.source);
    setOptionalText(object, "destination", item.destination);
    object["outcome"] = veltrip::toString(item.outcome);
    // Left out when no choice was made, and itemFromJSON reads it as optional.
    if (item.conflictChoice)
        object["conflictChoice"] = veltrip::toString(*item.conflictChoice);
    setOptionalText(object, "error", item.error);
    setOptionalText(object, "linkText", item.linkText);
    return object;
}

nlohmann::json toJSON(const Entry& entry) {
    using namespace JsonCoding;
    nlohmann::json items = nlohmann::json::array();
    for (const auto& item : entry.items)
        items.push_back(toJSON(item));
    nlohmann::json object;
    setText(object, "id", entry.id);
    object["kind"] = toString(entry.kind);
    setText(object, "destination", entry.destination);
    object["startedAt"] = fromDate(entry.startedAt);
    object["finishedAt"] = fromDate(entry.finishedAt);
    object["items"] = std::move(items);
    // This and the two members after it are written only when they differ from their defaults;
    // entryFromJSON supplies those defaults when a key is absent.
    if (!entry.createdFolders.empty())
        setTexts(object, "createdFolders", entry.createdFolders);
    if (entry.keepsLinkTargets)
        object["keepsLinkTargets"] = true;
    if (entry.undoneAt)
        object["undoneAt"] = fromDate(*entry.undoneAt);
    return object;
}

namespace {

// Whether the item's texts are all UTF-8, so that none carries its bytes beside it.
bool plainTexts(const Item& item) {
    // An absent text has no bytes to check and counts as valid.
    const auto valid = [](const std::optional<std::string>& text) {
        return !text || Text::isValidUTF8(*text);
    };
    return Text::isValidUTF8(item.id) && Text::isValidUTF8(item.source) && valid(item.destination) &&
           valid(item.error) && valid(item.linkText);
}

// Its members in the writer's order, the keys sorted.
void appendItem(std::string& out, const Item& item) {
    using JsonWriting::appendMember;
    // Text that is not UTF-8 takes the slower way through toJSON; the direct way below writes
    // plain members only.
    if (!plainTexts(item)) {
        out += toJSON(item).dump();
        return;
    }
    bool first = true;
    out += '{';
    // The members follow in alphabetical order, as nlohmann::json sorts its keys, so both ways
    // give the same order. A member added to toJSON for an Item belongs here too, in its sorted
    // place, or it is lost for items with plain texts.
    if (item.conflictChoice)
        appendMember(out, first, "conflictChoice", veltrip::toString(*item.conflictChoice));
    if (item.destination)
        appendMember(out, first, "destination", *item.destination);
    if (item.error)
        appendMember(out, first, "error", *item.error);
    appendMember(out, first, "id", item.id);
    if (item.linkText)
        appendMember(out, first, "linkText", *item.linkText);
    appendMember(out, first, "outcome", veltrip::toString(item.outcome));
    appendMember(out, first, "source", item.source);
    out += '}';
}

} // namespace

// Gives the entry as JSON text without building a JSON object for each item, which pays off in
// long lists. Only an item with a text that is not UTF-8 still goes through one.
std::string encoded(const Entry& entry) {
    // The entry's own members through the document writer, its items put in place of an empty list.
    const Entry outer{entry.id,         entry.kind, entry.destination,    entry.startedAt,
                      entry.finishedAt, {},         entry.createdFolders, entry.keepsLinkTargets,
                      entry.undoneAt};
    // The copy has no items, so its text holds an empty list under "items", which the next step
    // replaces. A member of Entry that is not passed on to the copy would be written with its
    // default value.
    std::string text = toJSON(outer).dump();
    JsonWriting::replaceEmptyList(text, "items", JsonWriting::listOf(entry.items, appendItem));
    return text;
}

nlohmann::json toJSON(const UndoStep& step) {
    using namespace JsonCoding;
    nlohmann::json object;
    object["action"] = toString(step.action);
    setText(object, "source", step.source);
    setOptionalText(object, "destination", step.destination);
    return object;
}

// The values are given by position and must keep the order of Item's members. Several are texts of
// the same type, so the compiler would not notice two of them swapped.
Item itemFromJSON(const nlohmann::json& object) {
    using namespace JsonCoding;
    return Item{requiredText(object, "id"),
                requiredText(object, "source"),
                optionalText(object, "destination"),
                requiredEnum<Outcome>(object, "outcome"),
                optionalEnum<ConflictChoice>(object, "conflictChoice"),
                optionalText(object, "error"),
                optionalText(object, "linkText")};
}

Entry entryFromJSON(const nlohmann::json& object) {
    using namespace JsonCoding;
    const auto& itemsValue = required(object, "items");
    // Checked before the loop because iterating a JSON object would walk its values as if they
    // were a list.
    if (!itemsValue.is_array())
        throw DecodeError("items is not a list");
    std::vector<Item> items;
    items.reserve(itemsValue.size());
    for (const auto& itemValue : itemsValue)
        items.push_back(itemFromJSON(itemValue));
    Entry entry{requiredText(object, "id"),          requiredEnum<OperationKind>(object, "kind"),
                requiredText(object, "destination"), requiredDate(object, "startedAt"),
                requiredDate(object, "finishedAt"),  std::move(items)};
    // The remaining members may be absent, so they are set by name after the required ones.
    entry.createdFolders = optionalTexts(object, "createdFolders");
    entry.keepsLinkTargets = optionalValue<bool>(object, "keepsLinkTargets").value_or(false);
    // An absent key leaves the entry not undone, but a key that is present must hold a date.
    if (object.contains("undoneAt"))
        entry.undoneAt = requiredDate(object, "undoneAt");
    return entry;
}

UndoStep undoStepFromJSON(const nlohmann::json& object) {
    using namespace JsonCoding;
    return UndoStep{requiredEnum<UndoAction>(object, "action"), requiredText(object, "source"),
                    optionalText(object, "destination")};
}

// Makes one item per report, in the order of the reports, and calls itemID once for each. The
// entry's destination is normalised, while the paths in the reports are taken over as they are.
Entry makeEntry(OperationKind kind, std::string_view destination, Date startedAt, Date finishedAt,
                const std::vector<FileOpExecutor::FileOpReport>& reports,
                const std::map<std::string, ConflictResolution>& conflictChoices, std::string id,
                const ItemIDMaker& itemID) {
    Entry entry{std::move(id), kind, Favorites::normalizePath(destination), startedAt, finishedAt, {}};
    entry.items.reserve(reports.size());
    for (const auto& report : reports) {
        std::optional<ConflictChoice> choice;
        // Choices are looked up by source path, so a source without a conflict gets none, and two
        // reports with the same source share one choice.
        if (auto found = conflictChoices.find(report.source); found != conflictChoices.end())
            choice = found->second;
        entry.items.push_back(
            Item{itemID(), report.source, report.destination, report.outcome, choice, report.error});
    }
    return entry;
}

// Records image output as a copy, so that undoing it trashes the created file and leaves the
// source alone. No reports give no entry.
std::optional<Entry> imageToolsEntry(const std::vector<ImageToolsExecutionReport>& reports, Date startedAt,
                                     Date finishedAt, std::string id, const ItemIDMaker& itemID) {
    if (reports.empty())
        return std::nullopt;
    // The folder shown for the entry comes from the first report that completed. If the first
    // failed and the second wrote /out/b.png, the destination is the parent, /out.
    const auto written =
        std::find_if(reports.begin(), reports.end(),
                     [](const ImageToolsExecutionReport& report) { return report.completed; });
    // With nothing completed the first report stands in; there is one, since the empty case has
    // returned already.
    const auto& first = written == reports.end() ? reports.front() : *written;
    Entry entry{std::move(id),
                OperationKind::copy,
                Favorites::normalizePath(ReferenceFormat::parent(first.destination)),
                startedAt,
                finishedAt,
                {}};
    entry.items.reserve(reports.size());
    for (const auto& report : reports) {
        // An error text is kept only for a failed report, even if a completed one carries one.
        entry.items.push_back(Item{itemID(), report.source, report.destination,
                                   report.completed ? Outcome::completed : Outcome::failed, std::nullopt,
                                   report.completed ? std::nullopt : report.error});
    }
    return entry;
}

// Returns the sources in item order, repeats included. The switch has no default, so a compiler
// that warns about unhandled cases points here when Outcome gains one.
std::vector<std::string> retryableSources(const Entry& entry) {
    std::vector<std::string> sources;
    for (const auto& item : entry.items) {
        switch (item.outcome) {
        case Outcome::skippedByUser:
        case Outcome::missingSource:
        case Outcome::cancelled:
        case Outcome::failed:
            sources.push_back(item.source);
            break;
        // These outcomes need no second attempt: the item is done, or the same request would end
        // the same way.
        case Outcome::completed:
        case Outcome::skippedNoOp:
        case Outcome::skippedSelf:
        case Outcome::rejectedIntoSelf:
            break;
        }
    }
    return sources;
}

namespace {

// Decides for one item whether it can be undone and how, giving none as soon as a condition fails.
// Both conservativeUndoPlan and canUndo ask here, which keeps their answers in step.
std::optional<UndoStep> undoStep(const Entry& entry, const Item& item, const ExistsPredicate& exists) {
    // What a replace overwrote is gone for good: undoing it would only remove the newer file too.
    if (item.outcome != Outcome::completed || item.conflictChoice == ConflictChoice::replace ||
        !item.destination)
        return std::nullopt;
    // If the result has been moved or deleted since, there is nothing left to act on.
    if (!exists(*item.destination))
        return std::nullopt;
    // Must come before the check of the source: after a copy the original normally still exists,
    // and that check would refuse the undo.
    if (entry.kind == OperationKind::copy)
        return UndoStep{UndoAction::trashCreatedCopy, *item.destination, std::nullopt};
    // Something new stands where the item came from: moving back would collide with it.
    if (exists(item.source))
        return std::nullopt;
    // The paths swap roles: a move from /a/x to /b/x is undone by a step with source /b/x and
    // destination /a/x.
    return UndoStep{entry.kind == OperationKind::trash ? UndoAction::restoreFromTrash : UndoAction::moveBack,
                    *item.destination, item.source};
}

} // namespace

// Items that cannot be undone are left out without notice, so the plan may cover only part of the
// entry. The predicate is asked while planning, and the disk can change before the steps run.
std::vector<UndoStep> conservativeUndoPlan(const Entry& entry, const ExistsPredicate& exists) {
    std::vector<UndoStep> steps;
    for (const auto& item : entry.items) {
        if (auto step = undoStep(entry, item, exists))
            steps.push_back(std::move(*step));
    }
    return steps;
}

// Stops at the first item that can be undone, so it asks the predicate less often than making the
// whole plan would.
bool canUndo(const Entry& entry, const ExistsPredicate& exists) {
    return std::any_of(entry.items.begin(), entry.items.end(),
                       [&](const Item& item) { return undoStep(entry, item, exists).has_value(); });
}

// The fixed locale keeps the text the same whatever language the system uses. Without a time zone
// ID the formatter keeps the default zone.
std::string mediumShortDateText(Date date, const std::optional<std::string>& timeZoneID) {
    std::unique_ptr<icu::DateFormat> formatter(icu::DateFormat::createDateTimeInstance(
        icu::DateFormat::kMedium, icu::DateFormat::kShort, icu::Locale("en_US_POSIX")));
    if (!formatter)
        return date.description();
    // The formatter takes ownership of the zone, so it is not deleted here. ICU answers an unknown
    // ID with a zone that behaves like GMT.
    if (timeZoneID)
        formatter->adoptTimeZone(icu::TimeZone::createTimeZone(icu::UnicodeString::fromUTF8(*timeZoneID)));
    icu::UnicodeString text;
    // ICU counts dates in milliseconds, so 1.5 seconds are passed as 1500.
    formatter->format(date.unixSeconds() * 1000.0, text);
    std::string utf8;
    text.toUTF8String(utf8);
    return utf8;
}

std::string summary(const Entry& entry, const DateFormatter& dateFormatter) {
    const auto formatted = [&](Date date) {
        // An empty dateFormatter is allowed and selects the built-in format in the default time
        // zone.
        return dateFormatter ? dateFormatter(date) : mediumShortDateText(date);
    };
    const std::string heading = entry.kind == OperationKind::trash
                                    ? fmt::format("Move to Trash ({})", entry.destination)
                                    : fmt::format("{} to {}", displayName(entry.kind), entry.destination);
    std::string text =
        fmt::format("{}\nStarted: {}\nFinished: {}\nResult: {}\n\nItems:", heading,
                    formatted(entry.startedAt), formatted(entry.finishedAt), entry.shownResult());
    // One line per item, with the parts that apply: "- Completed: /a/x -> /b/x [Conflict: Keep
    // Both]".
    for (const auto& item : entry.items) {
        text += fmt::format("\n- {}: {}", displayName(item.outcome), item.source);
        if (item.destination)
            text += " -> " + *item.destination;
        if (item.conflictChoice)
            text += fmt::format(" [Conflict: {}]", displayName(*item.conflictChoice));
        // An error that is present but empty adds nothing, so no bare label appears.
        if (item.error && !item.error->empty())
            text += " [Error: " + *item.error + "]";
    }
    return text;
}

} // namespace veltrip::ActivityHistory

namespace veltrip {

template <>
std::optional<ActivityHistory::UndoAction> fromString<ActivityHistory::UndoAction>(std::string_view text) {
    // Comparing with toString keeps reading and writing in step, but a new action must join this
    // list, or its written word will not be recognised.
    for (auto action : {ActivityHistory::UndoAction::moveBack, ActivityHistory::UndoAction::trashCreatedCopy,
                        ActivityHistory::UndoAction::restoreFromTrash}) {
        if (ActivityHistory::toString(action) == text)
            return action;
    }
    return std::nullopt;
}

template <>
std::optional<ActivityHistory::OperationKind>
fromString<ActivityHistory::OperationKind>(std::string_view text) {
    using ActivityHistory::OperationKind;
    for (auto kind : {OperationKind::move, OperationKind::copy, OperationKind::trash}) {
        // The match is exact, letter case included: "move" is recognised, while the display name
        // "Move" gives none.
        if (ActivityHistory::toString(kind) == text)
            return kind;
    }
    return std::nullopt;
}

} // namespace veltrip
