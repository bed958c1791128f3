#pragma once

#include "VeltripCore/FileOps/ConflictResolution.h"
#include "VeltripCore/FileOps/FileOpKind.h"
#include "VeltripCore/FileOps/FileOpReport.h"
#include "VeltripCore/Foundation/Date.h"
#include "VeltripCore/Foundation/EnumText.h"
#include "VeltripCore/Foundation/Uuid.h"
#include "VeltripCore/Images/ImageToolsExecutionReport.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <cstddef>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

// The record of recent transfer jobs: what each item became, what a retry would re-run and which
// steps undo a job without risking anything the user has since put in place. Pure: the file is
// ActivityHistoryStore's business and existence reaches the undo planner as a predicate.
namespace veltrip::ActivityHistory {

inline constexpr std::size_t maxEntries = 100;

// A move or copy into a folder, or a move to the Trash. Its texts are the file jobs' own ("move",
// "copy") and "trash".
enum class OperationKind { move, copy, trash };

std::string_view toString(OperationKind kind);
OperationKind operationKind(FileOpKind kind);

// The file jobs' own outcomes and conflict choices under the names the records use: one definition,
// one set of texts (`toString`/`fromString` beside each), so a report converts without loss.
using Outcome = FileOpExecutor::FileOpReport::Outcome;
using ConflictChoice = ConflictResolution;

// moveBack: an item moved in a folder goes back; trashCreatedCopy: a copy made goes to the Trash;
// restoreFromTrash: a trashed item goes back to where it was, and its Trash record with it.
enum class UndoAction { moveBack, trashCreatedCopy, restoreFromTrash };

std::string_view toString(UndoAction action);

std::string_view displayName(OperationKind kind);
std::string_view displayName(Outcome outcome);
std::string_view displayName(ConflictChoice choice);

struct Item {
    std::string id;
    std::string source;
    std::optional<std::string> destination; // where it went, or would have gone (in the Trash: where it lies)
    Outcome outcome = Outcome::completed;
    std::optional<ConflictChoice> conflictChoice; // none when the name was free
    std::optional<std::string> error;
    // The text a moved link held before the job pointed it anew; its undo writes it back.
    std::optional<std::string> linkText = std::nullopt;

    bool operator==(const Item&) const = default;
};

struct Entry {
    std::string id;
    OperationKind kind = OperationKind::copy;
    std::string destination; // normalised folder path: the Trash folder for a move to the Trash
    Date startedAt;
    Date finishedAt;
    std::vector<Item> items; // in the job's report order
    // Folders the job made for its items; its undo removes each one again while it stays empty.
    std::vector<std::string> createdFolders{};
    // The job pointed the relative symbolic links it moved at the files they led to before; its undo
    // does the same for the links it moves back.
    bool keepsLinkTargets = false;
    // When an undo of the job put at least one of its items back; none while it was never undone.
    std::optional<Date> undoneAt{};

    int completedCount() const;
    int failedCount() const;
    int cancelledCount() const;
    // Every outcome that is neither completed, failed nor cancelled.
    int skippedCount() const;
    // "2 completed | 1 skipped": completed always, then failed, skipped, cancelled when not zero.
    std::string resultLine() const;
    // The result line, with " | undone" once the job was undone: what the history window shows.
    std::string shownResult() const;

    bool operator==(const Entry&) const = default;
};

struct UndoStep {
    UndoAction action = UndoAction::trashCreatedCopy;
    std::string source;                     // where the item is now
    std::optional<std::string> destination; // moveBack, restoreFromTrash: where it came from

    bool operator==(const UndoStep&) const = default;
};

// JSON form: field names as keys, enumerations as their texts, absent optionals left out, dates in
// seconds since 2001; no "createdFolders" when there are none and no "keepsLinkTargets" when false.
// A path that is not UTF-8 keeps its bytes beside its shown form (JsonCoding::setText), so every
// entry can be written. The readers throw on anything malformed; callers decode through
// JsonCoding::decode, which turns that into "no value" for the whole document.
nlohmann::json toJSON(const Item& item);
nlohmann::json toJSON(const Entry& entry);
nlohmann::json toJSON(const UndoStep& step);
// The entry's JSON text, byte for byte what toJSON(entry).dump() gives, without making a document
// of its items: a job of a hundred thousand items is written in a fraction of the time.
std::string encoded(const Entry& entry);
Item itemFromJSON(const nlohmann::json& object);
Entry entryFromJSON(const nlohmann::json& object);
UndoStep undoStepFromJSON(const nlohmann::json& object);

using ItemIDMaker = std::function<std::string()>;

// One item per report, in order. `conflictChoices` is the executor's answer to its conflict question,
// keyed by source path exactly as the job received it.
Entry makeEntry(OperationKind kind, std::string_view destination, Date startedAt, Date finishedAt,
                const std::vector<FileOpExecutor::FileOpReport>& reports,
                const std::map<std::string, ConflictResolution>& conflictChoices, std::string id,
                const ItemIDMaker& itemID = Uuid::make);
inline Entry makeEntry(FileOpKind kind, std::string_view destination, Date startedAt, Date finishedAt,
                       const std::vector<FileOpExecutor::FileOpReport>& reports,
                       const std::map<std::string, ConflictResolution>& conflictChoices, std::string id,
                       const ItemIDMaker& itemID = Uuid::make) {
    return makeEntry(operationKind(kind), destination, startedAt, finishedAt, reports, conflictChoices,
                     std::move(id), itemID);
}

// One item per report of an image run, in order: a written image completed, any other failed with
// its reason. None when there was no report. The entry's folder is that of the first written output
// (of the first planned one when nothing was written), even when later ones went elsewhere.
std::optional<Entry> imageToolsEntry(const std::vector<ImageToolsExecutionReport>& reports, Date startedAt,
                                     Date finishedAt, std::string id, const ItemIDMaker& itemID = Uuid::make);

inline const std::string& idOf(const Entry& entry) {
    return entry.id;
}
inline const std::string& idOf(const std::shared_ptr<const Entry>& entry) {
    return entry->id;
}

// The new entry first, any older entry with its id dropped, cut to `limit`; for entries and for
// entries shared between lists alike.
template <class E>
std::vector<E> recording(const E& entry, const std::vector<E>& entries, std::size_t limit) {
    std::vector<E> result;
    result.reserve(std::min(entries.size() + 1, limit));
    if (limit == 0)
        return result;
    result.push_back(entry);
    for (const auto& existing : entries) {
        if (result.size() >= limit)
            break;
        if (idOf(existing) != idOf(entry))
            result.push_back(existing);
    }
    return result;
}

// Sources a retry re-runs: skipped by the user, missing, cancelled or failed; in item order.
std::vector<std::string> retryableSources(const Entry& entry);

using ExistsPredicate = std::function<bool(const std::string& path)>;

// Steps that undo the entry without touching anything the user may have put in place since; empty
// when no such undo exists. An item that replaced an existing file is never undone.
std::vector<UndoStep> conservativeUndoPlan(const Entry& entry, const ExistsPredicate& exists);
// Whether that plan has a step, asking about the items in order only until one has: right after a
// job of a hundred thousand items, the first item answers.
bool canUndo(const Entry& entry, const ExistsPredicate& exists);

using DateFormatter = std::function<std::string(Date)>;

// The one date text of the summary: medium date and short time in the "en_US_POSIX" locale, in the
// given time zone (an Olson id), or the local zone when none is given.
std::string mediumShortDateText(Date date, const std::optional<std::string>& timeZoneID = std::nullopt);

// Plain-text account of an entry, lines joined by "\n". Without a formatter the dates go through
// mediumShortDateText in the local zone.
std::string summary(const Entry& entry, const DateFormatter& dateFormatter = {});

} // namespace veltrip::ActivityHistory

namespace veltrip {

template <>
std::optional<ActivityHistory::UndoAction> fromString<ActivityHistory::UndoAction>(std::string_view text);
template <>
std::optional<ActivityHistory::OperationKind>
fromString<ActivityHistory::OperationKind>(std::string_view text);

} // namespace veltrip
