#include "VeltripCore/FileOps/JobRecord.h"

#include "VeltripCore/Archives/ZipCompression.h"
#include "VeltripCore/Archives/ZipExtraction.h"
#include "VeltripCore/Foundation/JsonCoding.h"
#include "VeltripCore/Foundation/JsonWriting.h"
#include "VeltripCore/Foundation/Uuid.h"
#include "VeltripCore/Images/ImageToolsPlan.h"
#include "VeltripCore/References/ReferenceFormat.h"

#include "VeltripPlatform/FileSystem.h"
#include "VeltripPlatform/JsonText.h"
#include "VeltripPlatform/TemporaryNames.h"

#include <algorithm>
#include <array>
#include <iterator>
#include <set>
#include <string_view>
#include <unordered_map>

namespace veltrip {

namespace {

using Check = JobRecord::Check;

// The kinds of hidden names jobs make, with what each name ends in after its random digits.
struct TemporaryForm {
    std::string_view prefix;
    std::string_view suffix;
};
constexpr std::array<TemporaryForm, 5> temporaryForms = {{
    {FileSystem::copyPrefix, ""},
    {FileSystem::movedPrefix, ""},
    {ZipCompression::workFolderPrefix, ""},
    {ZipExtraction::temporaryFolderPrefix, ""},
    {ImageTools::temporaryPrefix, ImageTools::temporarySuffix},
}};

const TemporaryForm* formOf(std::string_view tagged, std::string_view id) {
    for (const auto& form : temporaryForms) {
        if (tagged == TemporaryNames::taggedPrefix(form.prefix, id))
            return &form;
    }
    return nullptr;
}

// The folder a path lies directly in, as ReferenceFormat::parent gives it for a clean path.
std::string_view parentOf(std::string_view path) {
    while (path.size() > 1 && path.back() == '/')
        path.remove_suffix(1);
    const auto slash = path.rfind('/');
    if (slash == std::string_view::npos || path == "/")
        return path;
    return slash == 0 ? std::string_view("/") : path.substr(0, slash);
}

// What the next start removes on a record's word: names of the exact form the job itself makes, in
// folders it wrote to (where its items came from or went, its destination, the folders it made),
// never a folder's whole content or a name a prefix happens to match, however the file came to say so.
void checkScratch(const JobRecord& record) {
    if (!Uuid::isMadeForm(record.id))
        throw JsonCoding::DecodeError("an id of another form than a job's");
    std::set<std::string_view> unseen;
    for (const auto& each : record.scratch) {
        if (!formOf(each.prefix, record.id))
            throw JsonCoding::DecodeError("a temporary name that is not the job's own");
        if (!each.folder.starts_with('/'))
            throw JsonCoding::DecodeError("a temporary folder that is not a full path");
        unseen.insert(each.folder);
    }
    const auto see = [&unseen](std::string_view folder) {
        if (!unseen.empty())
            unseen.erase(folder);
    };
    see(record.destination);
    for (const auto& folder : record.createdFolders)
        see(folder);
    std::string_view last;
    for (const auto& item : record.items) {
        if (unseen.empty())
            break;
        for (const std::string_view path :
             {std::string_view(item.source), item.destination ? std::string_view(*item.destination) : ""}) {
            const auto folder = parentOf(path);
            if (!path.empty() && folder != last) {
                last = folder;
                see(folder);
            }
        }
    }
    if (!unseen.empty())
        throw JsonCoding::DecodeError("a temporary folder the job did not write to");
}

constexpr std::array<std::pair<Check, std::string_view>, 5> checkTexts = {{
    {Check::none, "none"},
    {Check::move, "move"},
    {Check::copy, "copy"},
    {Check::trash, "trash"},
    {Check::output, "output"},
}};

nlohmann::json itemJSON(const JobRecord::Item& item) {
    using namespace JsonCoding;
    nlohmann::json object;
    setText(object, "source", item.source);
    setOptionalText(object, "destination", item.destination);
    if (item.outcome)
        object["outcome"] = toString(*item.outcome);
    if (item.conflictChoice)
        object["conflictChoice"] = toString(*item.conflictChoice);
    return object;
}

// Its members in the document writer's order, the keys sorted. An item whose texts are not all
// UTF-8 carries their bytes beside them, as the document writer writes it.
void appendItem(std::string& out, const JobRecord::Item& item) {
    using JsonWriting::appendMember;
    if (!Text::isValidUTF8(item.source) || (item.destination && !Text::isValidUTF8(*item.destination))) {
        out += itemJSON(item).dump();
        return;
    }
    bool first = true;
    out += '{';
    if (item.conflictChoice)
        appendMember(out, first, "conflictChoice", toString(*item.conflictChoice));
    if (item.destination)
        appendMember(out, first, "destination", *item.destination);
    if (item.outcome)
        appendMember(out, first, "outcome", toString(*item.outcome));
    appendMember(out, first, "source", item.source);
    out += '}';
}

JobRecord::Item itemFromJSON(const nlohmann::json& object) {
    using namespace JsonCoding;
    return {requiredText(object, "source"), optionalText(object, "destination"),
            optionalEnum<FileOpExecutor::FileOpReport::Outcome>(object, "outcome"),
            optionalEnum<ConflictResolution>(object, "conflictChoice")};
}

} // namespace

std::string_view toString(JobRecord::Check check) {
    for (const auto& [value, text] : checkTexts) {
        if (value == check)
            return text;
    }
    return "none";
}

template <> std::optional<JobRecord::Check> fromString<JobRecord::Check>(std::string_view text) {
    for (const auto& [value, name] : checkTexts) {
        if (name == text)
            return value;
    }
    return std::nullopt;
}

JobRecord JobRecord::begun(std::string job, Check check, std::string destination, Date startedAt) {
    JobRecord record;
    record.id = Uuid::make();
    record.job = std::move(job);
    record.startedAt = startedAt;
    record.check = check;
    record.destination = std::move(destination);
    return record;
}

JobRecord::Check JobRecord::checkFor(FileOpKind kind) {
    return kind == FileOpKind::move ? Check::move : Check::copy;
}

bool JobRecord::addPlan(const std::vector<FileOp::PlannedOp>& plan, FileOpKind kind) {
    // A plan's items mostly stand on the record already, in the plan's order (a tidy puts each
    // bucket's files there before it plans them, once per bucket): then they are matched in step.
    // Only a plan that does not line up is looked up by source, by view, no copy of each. The items
    // only grow after the last look-up, and the added ones are found by the plan's own text.
    std::size_t inStepFrom = 0;
    bool inStep = false;
    if (!plan.empty()) {
        const auto first = std::find_if(items.begin(), items.end(),
                                        [&](const Item& item) { return item.source == plan.front().source; });
        inStepFrom = std::size_t(first - items.begin());
        inStep = items.size() - inStepFrom >= plan.size() &&
                 std::equal(plan.begin(), plan.end(), first,
                            [](const FileOp::PlannedOp& planned, const Item& item) {
                                return planned.source == item.source;
                            });
    }
    std::unordered_map<std::string_view, std::size_t> known;
    if (!inStep) {
        known.reserve(items.size());
        for (std::size_t index = 0; index < items.size(); ++index)
            known.emplace(items[index].source, index);
    }
    auto recordedAt = [&](std::size_t step, const std::string& source) -> std::optional<std::size_t> {
        if (inStep)
            return inStepFrom + step;
        const auto found = known.find(source);
        return found != known.end() ? std::optional(found->second) : std::nullopt;
    };
    bool changed = false;
    std::vector<Item> added;
    std::unordered_map<std::string_view, std::size_t> addedAt;
    // Each folder once, however many items share it; a plan's items mostly share theirs.
    std::set<std::pair<std::string, std::string_view>> folders;
    std::string lastDestinationFolder;
    std::string lastSourceFolder;
    auto addFolder = [&folders](std::string folder, std::string& last, std::string_view prefix) {
        if (!last.empty() && folder == last)
            return;
        last = folder;
        folders.emplace(std::move(folder), prefix);
    };
    for (std::size_t step = 0; step < plan.size(); ++step) {
        const auto& planned = plan[step];
        Item item{planned.source, planned.destination, std::nullopt, std::nullopt};
        if (planned.action == FileOp::PlannedOp::Action::skip) {
            item.outcome = FileOpExecutor::FileOpReport::Outcome::skippedByUser;
            item.conflictChoice = ConflictResolution::skip;
        } else if (planned.action == FileOp::PlannedOp::Action::replace) {
            item.conflictChoice = ConflictResolution::replace;
        }
        addFolder(ReferenceFormat::parent(planned.destination), lastDestinationFolder,
                  FileSystem::copyPrefix);
        if (kind == FileOpKind::move)
            addFolder(ReferenceFormat::parent(planned.source), lastSourceFolder, FileSystem::movedPrefix);
        if (const auto at = recordedAt(step, planned.source)) {
            // The source stays the record's own text, which `known` views.
            Item& recorded = items[*at];
            if (recorded != item) {
                recorded.destination = std::move(item.destination);
                recorded.outcome = item.outcome;
                recorded.conflictChoice = item.conflictChoice;
                changed = true;
            }
        } else if (auto again = addedAt.find(planned.source); again != addedAt.end()) {
            added[again->second] = std::move(item);
        } else {
            addedAt.emplace(planned.source, added.size());
            added.push_back(std::move(item));
        }
    }
    changed = changed || !added.empty();
    items.insert(items.end(), std::make_move_iterator(added.begin()), std::make_move_iterator(added.end()));
    for (const auto& [folder, prefix] : folders)
        changed = addScratch(folder, prefix) || changed;
    return changed;
}

bool JobRecord::Scratch::names(std::string_view entryName) const {
    for (const auto& form : temporaryForms) {
        if (prefix.starts_with(form.prefix) && TemporaryNames::isMade(entryName, prefix, form.suffix))
            return true;
    }
    return false;
}

bool JobRecord::addScratch(const std::string& folder, std::string_view prefix) {
    Scratch named{folder, TemporaryNames::taggedPrefix(prefix, id)};
    if (std::find(scratch.begin(), scratch.end(), named) != scratch.end())
        return false;
    scratch.push_back(std::move(named));
    return true;
}

std::optional<std::string> JobRecord::jsonData() const {
    using namespace JsonCoding;
    nlohmann::json object;
    setText(object, "id", id);
    setText(object, "job", job);
    setOptionalText(object, "command", command);
    object["startedAt"] = fromDate(startedAt);
    object["check"] = toString(check);
    setText(object, "destination", destination);
    object["items"] = nlohmann::json::array();
    setTexts(object, "createdFolders", createdFolders);
    nlohmann::json named = nlohmann::json::array();
    for (const auto& each : scratch) {
        nlohmann::json entry;
        setText(entry, "folder", each.folder);
        setText(entry, "prefix", each.prefix);
        named.push_back(std::move(entry));
    }
    object["scratch"] = std::move(named);
    // The items are written straight from the record in place of the document's empty list: a
    // record of a hundred thousand items is written before the job's first move, and again when a
    // conflict changes its plan.
    try {
        std::string text = object.dump();
        JsonWriting::replaceEmptyList(text, "items", JsonWriting::listOf(items, appendItem));
        return text;
    } catch (const nlohmann::json::exception&) {
        return std::nullopt;
    }
}

std::optional<JobRecord> JobRecord::fromJSONData(std::string bytes) {
    using namespace JsonCoding;
    JobRecord record;
    try {
        auto rest = JsonText::parseWithList(std::move(bytes), "items", [&record](nlohmann::json&& item) {
            record.items.push_back(itemFromJSON(item));
            return true;
        });
        if (!rest)
            return std::nullopt;
        const auto& object = *rest;
        record.id = requiredText(object, "id");
        record.job = requiredText(object, "job");
        record.command = optionalText(object, "command");
        record.startedAt = requiredDate(object, "startedAt");
        record.check = requiredEnum<Check>(object, "check");
        record.destination = requiredText(object, "destination");
        if (!required(object, "items").is_array())
            throw DecodeError("items is not a list");
        record.createdFolders = optionalTexts(object, "createdFolders");
        const auto& named = required(object, "scratch");
        if (!named.is_array())
            throw DecodeError("scratch is not a list");
        for (const auto& each : named)
            record.scratch.push_back({requiredText(each, "folder"), requiredText(each, "prefix")});
        checkScratch(record);
    } catch (const std::exception&) {
        return std::nullopt;
    }
    return record;
}

} // namespace veltrip
