#include "VeltripCore/Archives/ZipExtraction.h"

#include "VeltripCore/Archives/Archives.h"
#include "VeltripCore/Archives/ExtractedItemCheck.h"
#include "VeltripCore/Archives/ZipDirectory.h"
#include "VeltripCore/Archives/ZipTool.h"
#include "VeltripCore/FileOps/FileOp.h"
#include "VeltripCore/Foundation/LogFormat.h"
#include "VeltripCore/References/ReferenceFormat.h"
#include "VeltripPlatform/ChildProcess.h"
#include "VeltripPlatform/FileSystem.h"
#include "VeltripPlatform/TemporaryNames.h"
#include "VeltripPlatform/Trash.h"
#include "VeltripPlatform/VolumeNames.h"

#include <fmt/format.h>

#include <algorithm>
#include <map>
#include <set>
#include <unordered_set>

namespace veltrip::ZipExtraction {

namespace {

using Archives::ExtractMove;
using Archives::ZipEntry;
using FileOpExecutor::FileOpReport;
using FileOpExecutor::Progress;
using Outcome = FileOpReport::Outcome;

const char* const damaged = "Entry was not extracted (archive may be protected or damaged)";
const char* const noRoomForItem = "Not enough disk space to extract this item";
const char* const unsafeEntry = "Unsafe archive entry skipped";
const char* const holdsMoreThanListed = "This archive holds more data than it lists; nothing was extracted";
const char* const noRoomForArchive = "Not enough disk space to extract this archive";

// unzip's exit status when a write failed for want of space.
constexpr int unzipDiskFull = 50;

// What unzip may write beyond the entries' content: its own messages, to the null device.
constexpr std::uint64_t messageAllowance = 1 << 20;
constexpr std::uint64_t messageAllowancePerEntry = 256;

// Removes the temporary folder with whatever is still in it, whichever way the run ends.
class TemporaryFolder {
public:
    explicit TemporaryFolder(std::string path) : path_(std::move(path)) {}
    TemporaryFolder(const TemporaryFolder&) = delete;
    TemporaryFolder& operator=(const TemporaryFolder&) = delete;
    ~TemporaryFolder() { FileSystem::remove(path_); }

private:
    std::string path_;
};

FileOpReport wholeRun(const Request& request, Outcome outcome,
                      std::optional<std::string> error = std::nullopt) {
    return {request.archivePath, std::nullopt, outcome, std::move(error)};
}

// Where a row's item lies, or would lie, in the temporary folder.
std::string unpackedPath(const std::string& tempDir, const Archives::ExtractRow& row) {
    return FileOp::target(tempDir, row.writtenName.empty() ? row.entryName : row.writtenName);
}

// A refused row's failure, with its reason.
FileOpReport refusedReport(const std::string& tempDir, const Archives::ExtractRow& row) {
    return {unpackedPath(tempDir, row), std::nullopt, Outcome::failed,
            Archives::displayText(*row.refusal, row.refusedMethod)};
}

// A conflict left where it is under Skip.
FileOpReport skippedReport(const std::string& tempDir, const Archives::ExtractRow& row) {
    return {unpackedPath(tempDir, row), row.destinationPath, Outcome::skippedByUser, std::nullopt};
}

// What ended the whole run, said of every item the preview listed, so that the notice counts those
// items: the ones it would write get the run's outcome, the others stay refused or skipped.
std::vector<FileOpReport> forEveryItem(const Request& request, const Archives::ExtractPlan& preview,
                                       const std::string& tempDir, Outcome outcome,
                                       std::optional<std::string> error = std::nullopt) {
    if (preview.rows.empty())
        return {wholeRun(request, outcome, std::move(error))};
    std::vector<FileOpReport> reports;
    for (const auto& row : preview.rows) {
        if (row.state == Archives::EntryState::refused)
            reports.push_back(refusedReport(tempDir, row));
        else if (!row.willWrite)
            reports.push_back(skippedReport(tempDir, row));
        else
            reports.push_back({unpackedPath(tempDir, row), row.destinationPath, outcome, error});
    }
    return reports;
}

Progress progressOf(Progress::Phase phase, int done, int total, const ExtractMove* current) {
    Progress progress;
    progress.phase = phase;
    progress.completedItems = done;
    progress.totalItems = total;
    if (current) {
        progress.currentSource = current->tempSource;
        progress.currentDestination = current->destinationPath;
    }
    return progress;
}

std::string noRoomFor(std::uint64_t needed, std::uint64_t available) {
    std::string neededText = ReferenceFormat::humanBytes(static_cast<std::int64_t>(needed));
    std::string availableText = ReferenceFormat::humanBytes(static_cast<std::int64_t>(available));
    // Rounded alike, the two would read as if the archive fitted.
    if (neededText == availableText) {
        neededText = fmt::format("{} bytes", needed);
        availableText = fmt::format("{} bytes", available);
    }
    return fmt::format("Not enough disk space: extracting needs {}, only {} free", neededText, availableText);
}

// Late collisions answered: Skip drops the move, Replace keeps it, Keep Both gives it a free
// numbered name that no other move uses.
std::vector<ExtractMove> resolveLateCollisions(const std::vector<ExtractMove>& moves,
                                               const std::vector<std::string>& asked,
                                               ConflictResolution answer, std::vector<ExtractMove>& skipped) {
    std::set<std::string> namesInUse;
    for (const auto& move : moves)
        namesInUse.insert(ReferenceFormat::name(move.destinationPath));
    std::vector<ExtractMove> out;
    for (auto move : moves) {
        if (std::find(asked.begin(), asked.end(), move.destinationPath) == asked.end()) {
            out.push_back(std::move(move));
            continue;
        }
        if (answer == ConflictResolution::skip) {
            skipped.push_back(std::move(move));
            continue;
        }
        if (answer == ConflictResolution::keepBoth) {
            const std::string folder = ReferenceFormat::parent(move.destinationPath);
            const std::string name = FileOp::uniqueName(
                ReferenceFormat::name(move.destinationPath), [&](const std::string& candidate) {
                    return namesInUse.contains(candidate) ||
                           FileSystem::exists(FileOp::target(folder, candidate));
                });
            namesInUse.insert(name);
            move.destinationPath = FileOp::target(folder, name);
            move.trashExistingFirst = false;
        }
        out.push_back(std::move(move));
    }
    return out;
}

// The entries as unzip actually wrote them: a link is what stands as a link in the temporary
// folder, holding what it holds there, whatever the listing said. Everything in that folder is
// unzip's: each of its folders is read once for the links in it, and only those are asked what they
// hold, not each of tens of thousands of entries.
std::vector<ZipEntry> asUnpacked(std::vector<ZipEntry> entries, const std::string& tempDir) {
    std::map<std::string, std::optional<std::unordered_set<std::string>>> linksIn;
    for (auto& entry : entries) {
        if (entry.placedPath.empty())
            continue;
        const std::string path =
            ReferenceFormat::stripTrailingSlashes(FileOp::target(tempDir, entry.placedPath));
        const std::string folder = ReferenceFormat::parent(path);
        auto links = linksIn.find(folder);
        if (links == linksIn.end())
            links = linksIn.emplace(folder, FileSystem::linkNames(folder)).first;
        const bool mayBeLink = !links->second || links->second->contains(ReferenceFormat::name(path));
        if (const auto target = mayBeLink ? FileSystem::linkTarget(path) : std::nullopt) {
            entry.kind = ZipEntry::Kind::link;
            entry.linkTarget = target;
        } else if (entry.kind == ZipEntry::Kind::link && FileSystem::exists(path)) {
            entry.kind = ZipEntry::Kind::file;
            entry.linkTarget.reset();
        }
    }
    return entries;
}

// The entries unzip skipped for want of a password: it says so on its error stream, one
// "skipping: {name}  unable to get password" line each, the name as its listing shows it.
std::set<std::string> skippedForPassword(std::string_view standardError) {
    static constexpr std::string_view lead = "skipping: ";
    static constexpr std::string_view reason = "unable to get password";
    std::set<std::string> names;
    for (std::string_view rest = standardError; !rest.empty();) {
        const auto end = rest.find('\n');
        std::string_view line = rest.substr(0, end);
        rest.remove_prefix(end == std::string_view::npos ? rest.size() : end + 1);
        const auto start = line.find(lead);
        const auto why = line.rfind(reason);
        if (start == std::string_view::npos || why == std::string_view::npos || why < start + lead.size())
            continue;
        std::string_view name = line.substr(start + lead.size(), why - start - lead.size());
        while (name.ends_with(' '))
            name.remove_suffix(1);
        names.emplace(name);
    }
    return names;
}

// The components of a listed name that unzip keeps as folders or names.
std::vector<std::string_view> listedComponents(std::string_view name) {
    std::vector<std::string_view> out;
    while (!name.empty()) {
        const auto slash = name.find('/');
        const std::string_view component = name.substr(0, slash);
        name.remove_prefix(slash == std::string_view::npos ? name.size() : slash + 1);
        if (!component.empty() && component != "." && component != "..")
            out.push_back(component);
    }
    return out;
}

std::string joined(const std::vector<std::string_view>& components, std::size_t count) {
    std::string out;
    for (std::size_t index = 0; index < count; ++index)
        out += (index == 0 ? "" : "/") + std::string(components[index]);
    return out;
}

// The folders and names unzip wrote otherwise than the archive lists them, at any depth, among the
// entries of the items `extracted` (the top-level names unzip wrote): each as (listed path, written
// path), once, in listing order.
std::vector<std::pair<std::string, std::string>> renamedPaths(const std::vector<ZipEntry>& entries,
                                                              const std::set<std::string>& extracted) {
    std::vector<std::pair<std::string, std::string>> renamed;
    std::set<std::string> seen;
    auto add = [&](std::string listed, std::string written) {
        if (seen.insert(listed).second)
            renamed.emplace_back(std::move(listed), std::move(written));
    };
    for (const auto& entry : entries) {
        if (!extracted.contains(Archives::topLevelComponent(entry.placedPath)))
            continue;
        const auto listed = listedComponents(entry.name);
        const auto written = listedComponents(entry.placedPath);
        if (listed.size() != written.size()) {
            add(joined(listed, listed.size()), entry.placedPath);
            continue;
        }
        for (std::size_t index = 0; index < listed.size(); ++index) {
            if (listed[index] != written[index])
                add(joined(listed, index + 1), joined(written, index + 1));
        }
    }
    return renamed;
}

// What the notice adds when unzip wrote items under other names than the archive lists.
std::optional<std::string> renamedNote(const std::vector<std::pair<std::string, std::string>>& renamed) {
    if (renamed.empty())
        return std::nullopt;
    if (renamed.size() == 1)
        return fmt::format("\"{}\" was extracted as \"{}\"", renamed.front().first, renamed.front().second);
    return fmt::format("{} items were extracted under other names than the archive lists", renamed.size());
}

} // namespace

FileOpReport performMove(const ExtractMove& move, const std::string& destStd, const std::string& tempStd,
                         const std::vector<ZipEntry>* entries, const std::string& notExtracted,
                         const std::function<void(const std::string&)>& log) {
    const std::string source = FileSystem::standardizedPath(move.tempSource);
    const std::string destination = FileSystem::standardizedPath(move.destinationPath);
    if (ReferenceFormat::parent(source) != tempStd || ReferenceFormat::parent(destination) != destStd) {
        log("archiveExtract execute: containment assertion FAILED for " + move.entryName + "; skipped");
        return {move.tempSource, move.destinationPath, Outcome::failed, unsafeEntry};
    }
    const bool whole =
        !entries || ExtractedItemCheck::isComplete(tempStd, ReferenceFormat::name(move.tempSource), *entries);
    if (!FileSystem::exists(move.tempSource) || !whole)
        return {move.tempSource, move.destinationPath, Outcome::failed, notExtracted};
    if (move.trashExistingFirst && FileSystem::exists(move.destinationPath)) {
        const auto trashed = Trash::moveToTrash(move.destinationPath);
        if (trashed.error)
            return {move.tempSource, move.destinationPath, Outcome::failed, trashed.error};
    }
    if (const auto failure = FileSystem::move(move.tempSource, move.destinationPath))
        return {move.tempSource, move.destinationPath, Outcome::failed, failure};
    return {move.tempSource, move.destinationPath, Outcome::completed, std::nullopt};
}

Result run(const Request& request, const Hooks& hooks) {
    auto cancelled = [&] { return hooks.shouldCancel && hooks.shouldCancel(); };
    auto report = [&](const Progress& progress) {
        if (hooks.progress)
            hooks.progress(progress);
    };
    const std::string destinationDir = ReferenceFormat::stripTrailingSlashes(request.destinationDir);
    const std::string tempDir = FileOp::target(destinationDir, TemporaryNames::make(temporaryFolderPrefix));
    report(progressOf(Progress::Phase::preparing, 0,
                      std::max<int>(1, static_cast<int>(request.entries.size())), nullptr));
    const std::size_t nameMax = VolumeNames::nameMax(destinationDir);
    // What the window showed, planned again: a failure of the whole run is said of each of its items.
    const auto preview = Archives::extractPlan(request.archivePath, destinationDir, request.entries,
                                               request.policy, FileSystem::exists, nameMax);
    auto everyItem = [&](Outcome outcome, std::optional<std::string> error = std::nullopt) {
        return Result{forEveryItem(request, preview, tempDir, outcome, std::move(error))};
    };

    // What the archive says it holds bounds the run; an archive whose listing cannot be read is
    // bounded by the room on the volume alone.
    const auto details = ZipDirectory::read(request.archivePath);
    const auto space =
        hooks.volumeSpace ? hooks.volumeSpace(destinationDir) : VolumeSpace::of(destinationDir);
    if (details && space) {
        const std::uint64_t needed = Archives::spaceNeeded(*details, space->blockSize);
        if (needed > space->available) {
            hooks.log(fmt::format("archiveExtract execute: needs {} bytes, {} free in {}; refused", needed,
                                  space->available, destinationDir));
            return everyItem(Outcome::failed, noRoomFor(needed, space->available));
        }
    }

    if (const auto failure = FileSystem::createDirectory(tempDir))
        return everyItem(Outcome::failed, "Couldn't create a temporary folder: " + *failure);
    TemporaryFolder temporaryFolder(tempDir);

    ChildProcess::Options options;
    options.shouldCancel = hooks.shouldCancel;
    // Its error stream names what it skipped and why; -q keeps the rest of what it says short.
    options.captureOutput = true;
    if (details) {
        options.writeLimit =
            Archives::listedSize(*details) + messageAllowance + messageAllowancePerEntry * details->size();
    } else if (space) {
        options.writeLimit = space->available;
    }
    const auto unzip = ChildProcess::run(
        ZipTool::unzipProgram, {"-o", "-q", ZipTool::archiveArgument(request.archivePath), "-d", tempDir},
        options);
    if (!unzip.started())
        return everyItem(Outcome::failed, unzip.startError);
    if (unzip.exceededWriteLimit) {
        hooks.log(fmt::format("archiveExtract execute: unzip wrote more than {} bytes; stopped",
                              *options.writeLimit));
        return everyItem(Outcome::failed, details ? holdsMoreThanListed : noRoomForArchive);
    }
    if (unzip.terminated || cancelled())
        return everyItem(Outcome::cancelled);
    // A fast writer can finish between two looks at what it wrote: what it wrote in all is weighed
    // too. Its count as it ended, less what it said on its streams, is what went into files; without
    // that count, what it left in the temporary folder is measured.
    if (details) {
        const auto listed = Archives::listedSize(*details);
        const std::uint64_t said = unzip.standardOutput.size() + unzip.standardError.size();
        const std::uint64_t unpacked =
            unzip.bytesWritten ? *unzip.bytesWritten - std::min(*unzip.bytesWritten, said)
                               : static_cast<std::uint64_t>(
                                     std::max<std::int64_t>(0, FileSystem::byteSize(tempDir).value_or(0)));
        if (unpacked > listed) {
            hooks.log(fmt::format("archiveExtract execute: unpacked {} bytes, the archive lists {}; refused",
                                  unpacked, listed));
            return everyItem(Outcome::failed, holdsMoreThanListed);
        }
    }

    // What unzip made of the entries is what is judged: a link it wrote is checked for where it
    // leads, whatever the listing said.
    const auto entries = asUnpacked(request.entries, tempDir);
    const auto plan = Archives::extractPlan(request.archivePath, destinationDir, entries, request.policy,
                                            FileSystem::exists, nameMax);
    const auto execution = Archives::extractExecution(plan, tempDir);
    std::map<Archives::Refusal, std::vector<std::string>> refusedBy;
    for (const auto& row : execution.rejectedEntries) {
        refusedBy[*row.refusal].push_back(
            row.refusedMethod.empty() ? row.entryName : row.entryName + " (" + row.refusedMethod + ")");
    }
    for (const auto& [refusal, names] : refusedBy) {
        if (refusal == Archives::Refusal::repeatedName)
            hooks.log("archiveExtract execute: names given more than once " +
                      LogFormat::list(Archives::repeatedEntries(entries)));
        else if (refusal == Archives::Refusal::encrypted)
            hooks.log("archiveExtract execute: encrypted, not extracted " + LogFormat::list(names));
        else if (refusal == Archives::Refusal::unsupportedMethod)
            hooks.log("archiveExtract execute: compressed in a way unzip cannot undo, not extracted " +
                      LogFormat::list(names));
        else if (refusal == Archives::Refusal::nameTooLong)
            hooks.log("archiveExtract execute: names too long, not extracted " + LogFormat::list(names));
        else
            hooks.log("archiveExtract execute: REJECTED unsafe entries " + LogFormat::list(names) + " (" +
                      std::string(Archives::displayText(refusal)) + ")");
    }
    hooks.log("archiveExtract execute: " + execution.logLine() +
              " unzipStatus=" + std::to_string(unzip.exitStatus));
    // Each refused item is a failure of its own, with its reason, and each skipped one is counted:
    // nothing the preview listed is silently left out.
    std::vector<FileOpReport> reports;
    for (const auto& row : execution.rejectedEntries)
        reports.push_back(refusedReport(tempDir, row));
    for (const auto& row : plan.rows) {
        if (row.state == Archives::EntryState::conflict && !row.willWrite)
            reports.push_back(skippedReport(tempDir, row));
    }
    if (execution.moves.empty()) {
        if (reports.empty())
            reports.push_back(wholeRun(request, Outcome::skippedByUser));
        return {reports};
    }

    std::vector<std::string> late;
    for (const auto& move : execution.moves) {
        if (move.trashExistingFirst && !request.confirmedReplacements.contains(move.destinationPath))
            late.push_back(move.destinationPath);
    }
    auto moves = execution.moves;
    if (!late.empty()) {
        hooks.log("archiveExtract execute: " + std::to_string(late.size()) +
                  " replacement(s) appeared after the window's confirmation; asking");
        const auto answer = hooks.askLateCollisions ? hooks.askLateCollisions(late) : std::nullopt;
        if (!answer) {
            hooks.log("archiveExtract execute: cancelled at the late-collision alert; nothing was written");
            for (const auto& move : moves)
                reports.push_back({move.tempSource, move.destinationPath, Outcome::cancelled, std::nullopt});
            return {reports};
        }
        std::vector<ExtractMove> skipped;
        moves = resolveLateCollisions(moves, late, *answer, skipped);
        for (const auto& move : skipped)
            reports.push_back({move.tempSource, move.destinationPath, Outcome::skippedByUser, std::nullopt});
        if (moves.empty())
            return {reports};
    }

    // A tool that did not finish cleanly may have left items short or damaged; only whole items
    // move, checked against the listing of sizes and CRC-32s. A listing that came without them takes
    // the directory's for the names it lists; where none are known, nothing is whole.
    std::vector<ZipEntry> judged;
    if (unzip.exitStatus != 0) {
        const bool known = std::any_of(entries.begin(), entries.end(),
                                       [](const ZipEntry& entry) { return entry.size.has_value(); });
        if (known) {
            judged = entries;
        } else {
            std::vector<std::string> names;
            for (const auto& entry : entries)
                names.push_back(entry.name);
            judged = Archives::zipEntries(names, details);
        }
    }
    const std::vector<ZipEntry>* wholeness = unzip.exitStatus == 0 ? nullptr : &judged;
    const std::string notExtracted = unzip.exitStatus == unzipDiskFull ? noRoomForItem : damaged;
    // An item unzip skipped for want of a password says so, where the listing could not tell.
    std::set<std::string> needPassword;
    for (const auto& name : skippedForPassword(unzip.standardError))
        needPassword.insert(Archives::topLevelComponent(Archives::placedPath(name)));

    const std::string destStd = FileSystem::standardizedPath(destinationDir);
    const std::string tempStd = FileSystem::standardizedPath(tempDir);
    const int total = static_cast<int>(moves.size());
    report(progressOf(Progress::Phase::running, 0, total, &moves.front()));
    int processed = 0;
    for (int index = 0; index < total; ++index) {
        const auto& move = moves[static_cast<std::size_t>(index)];
        if (cancelled()) {
            report(progressOf(Progress::Phase::cancelling, index, total, nullptr));
            for (int rest = index; rest < total; ++rest) {
                const auto& skipped = moves[static_cast<std::size_t>(rest)];
                reports.push_back(
                    {skipped.tempSource, skipped.destinationPath, Outcome::cancelled, std::nullopt});
            }
            break;
        }
        const bool locked = needPassword.contains(ReferenceFormat::name(move.tempSource));
        reports.push_back(performMove(
            move, destStd, tempStd, wholeness,
            locked ? std::string(Archives::displayText(Archives::Refusal::encrypted)) : notExtracted,
            hooks.log));
        ++processed;
        const ExtractMove* next = index + 1 < total ? &moves[static_cast<std::size_t>(index + 1)] : nullptr;
        report(progressOf(Progress::Phase::running, index + 1, total, next));
    }
    report(progressOf(Progress::Phase::finished, processed, total, nullptr));

    std::set<std::string> extracted;
    for (const auto& done : reports) {
        if (done.outcome == Outcome::completed && ReferenceFormat::parent(done.source) == tempDir)
            extracted.insert(ReferenceFormat::name(done.source));
    }
    const auto renamed = renamedPaths(entries, extracted);
    if (!renamed.empty()) {
        std::vector<std::string> pairs;
        for (const auto& [listed, written] : renamed)
            pairs.push_back(listed + " \u2192 " + written);
        hooks.log("archiveExtract execute: extracted under the names unzip gave them " +
                  LogFormat::list(pairs));
    }
    return {reports, renamedNote(renamed)};
}

} // namespace veltrip::ZipExtraction
