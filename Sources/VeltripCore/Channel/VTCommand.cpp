/*
 * Turns a command into compact JSON and reads it back. jsonData and fromJSONData mirror each other
 * key by key, so a field added to one has to be added to the other. Verbs travel as text, looked
 * up in one table in both directions. relativePaths and pathsHoldingNul only report the paths that
 * must not be acted on; fromJSONData does not call them, so a record can decode and still hold
 * such paths.
 */
#include "VeltripCore/Channel/VTCommand.h"

#include "VeltripCore/Foundation/JsonCoding.h"

namespace veltrip {

namespace {

// Indexed by the enum's value, so the order must match Verb's: moveToTrash has the value 6 and its
// text is at index 6. The texts are written into records, so after changing one, a record that
// holds the old text no longer matches a verb.
constexpr std::array<std::string_view, VTCommand::verbCount> verbTexts = {
    "ping",
    "showShelf",
    "addToShelf",
    "openHere",
    "moveToFavorite",
    "copyToFavorite",
    "moveToTrash",
    "deleteImmediately",
    "copyToDesktop",
    "moveToCurrentFolder",
    "copyToCurrentFolder",
    "addDestinationFavorite",
    "copyImage",
    "imageTools",
    "batchRename",
    "singleFileRename",
    "smartSelect",
    "compareSync",
    "reopenWorkspace",
    "duplicateScan",
    "tidyFolder",
    "editTags",
    "archiveCompress",
    "archiveExtract",
    "showActivityHistory",
    "showPreferences",
    "copyReference",
    "copyCdCommand",
};

} // namespace

VTCommand::VTCommand(Verb verb, std::vector<std::string> paths, std::optional<std::string> targetPath,
                     std::optional<OpenAppKind> appKind, std::optional<std::string> renamePresetID,
                     std::optional<std::string> syncPresetID, std::optional<ReferenceCopyKind> referenceKind,
                     std::string id, Date createdAt)
    : id(std::move(id)), verb(verb), paths(std::move(paths)), targetPath(std::move(targetPath)),
      appKind(appKind), renamePresetID(std::move(renamePresetID)), syncPresetID(std::move(syncPresetID)),
      referenceKind(referenceKind), createdAt(createdAt) {}

std::string VTCommand::jsonData() const {
    using namespace JsonCoding;
    // Every text goes through setText, so the document is UTF-8 throughout and dump cannot refuse it.
    json object = json::object();
    setText(object, "id", id);
    object["verb"] = toString(verb);
    setTexts(object, "paths", paths);
    setOptionalText(object, "targetPath", targetPath);
    if (appKind)
        object["appKind"] = OpenAppKinds::number(*appKind);
    setOptionalText(object, "renamePresetID", renamePresetID);
    setOptionalText(object, "syncPresetID", syncPresetID);
    if (referenceKind)
        object["referenceKind"] = toString(*referenceKind);
    object["createdAt"] = createdAt.secondsSince2001;
    return object.dump();
}

// An empty path does not start with "/" either, so it is listed too. Paths {"/a", "b"} with target
// "c" give {"b", "c"}, but only {"b"} when the verb is reopenWorkspace.
std::vector<std::string> VTCommand::relativePaths() const {
    std::vector<std::string> relative;
    for (const auto& path : paths) {
        if (!path.starts_with('/'))
            relative.push_back(path);
    }
    if (targetPath && verb != Verb::reopenWorkspace && !targetPath->starts_with('/'))
        relative.push_back(*targetPath);
    return relative;
}

std::vector<std::string> VTCommand::pathsHoldingNul() const {
    std::vector<std::string> held;
    for (const auto& path : paths) {
        // The search is for a single char, which covers the string's whole length; a C-string "\0"
        // would count as empty text and match every path.
        if (path.find('\0') != std::string::npos)
            held.push_back(path);
    }
    if (targetPath && targetPath->find('\0') != std::string::npos)
        held.push_back(*targetPath);
    return held;
}

std::optional<VTCommand> VTCommand::fromJSONData(std::string_view bytes) {
    using namespace JsonCoding;
    return decode(bytes, [](const json& object) {
        std::optional<OpenAppKind> appKind;
        // A null "appKind" counts as unset, the same as a missing key.
        if (object.is_object() && object.contains("appKind") && !object["appKind"].is_null()) {
            const auto& number = object["appKind"];
            // Without this check get<long long>() would cut 2.5 down to 2 and pick a kind the
            // record never named.
            if (!number.is_number_integer())
                throw DecodeError("appKind is not an integer");
            appKind = OpenAppKinds::fromNumber(number.get<long long>());
            if (!appKind)
                throw DecodeError("appKind out of range");
        }
        // "paths" is required even when "pathsBytes" holds the exact list.
        required(object, "paths");
        return VTCommand(requiredEnum<Verb>(object, "verb"), optionalTexts(object, "paths"),
                         optionalText(object, "targetPath"), appKind, optionalText(object, "renamePresetID"),
                         optionalText(object, "syncPresetID"),
                         optionalEnum<ReferenceCopyKind>(object, "referenceKind"), requiredText(object, "id"),
                         requiredDate(object, "createdAt"));
    });
}

std::string_view toString(VTCommand::Verb verb) {
    return verbTexts[static_cast<std::size_t>(verb)];
}

// The match is exact, letter case included: "ping" is found, "Ping" gives none.
template <> std::optional<VTCommand::Verb> fromString<VTCommand::Verb>(std::string_view text) {
    for (std::size_t i = 0; i < verbTexts.size(); ++i) {
        if (verbTexts[i] == text)
            return static_cast<VTCommand::Verb>(i);
    }
    return std::nullopt;
}

} // namespace veltrip
