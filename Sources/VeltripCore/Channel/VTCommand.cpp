#include "VeltripCore/Channel/VTCommand.h"

#include "VeltripCore/Foundation/JsonCoding.h"

#include <limits>

namespace veltrip {

namespace {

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

std::optional<std::string> VTCommand::jsonData() const {
    nlohmann::ordered_json object;
    object["id"] = id;
    object["verb"] = toString(verb);
    object["paths"] = paths;
    if (targetPath)
        object["targetPath"] = *targetPath;
    if (appKind)
        object["appKind"] = OpenAppKinds::number(*appKind);
    if (renamePresetID)
        object["renamePresetID"] = *renamePresetID;
    if (syncPresetID)
        object["syncPresetID"] = *syncPresetID;
    if (referenceKind)
        object["referenceKind"] = toString(*referenceKind);
    object["createdAt"] = createdAt.secondsSince2001;
    if (leftOutPathCount != 0)
        object["leftOutPathCount"] = leftOutPathCount;
    try {
        return object.dump();
    } catch (const nlohmann::json::exception&) {
        return std::nullopt;
    }
}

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

std::optional<VTCommand> VTCommand::fromJSONData(std::string_view bytes) {
    using namespace JsonCoding;
    return decode(bytes, [](const json& object) {
        std::optional<OpenAppKind> appKind;
        if (object.is_object() && object.contains("appKind") && !object["appKind"].is_null()) {
            const auto& number = object["appKind"];
            if (!number.is_number_integer())
                throw DecodeError("appKind is not an integer");
            appKind = OpenAppKinds::fromNumber(number.get<long long>());
            if (!appKind)
                throw DecodeError("appKind out of range");
        }
        VTCommand command(requiredEnum<Verb>(object, "verb"),
                          requiredValue<std::vector<std::string>>(object, "paths"),
                          optionalValue<std::string>(object, "targetPath"), appKind,
                          optionalValue<std::string>(object, "renamePresetID"),
                          optionalValue<std::string>(object, "syncPresetID"),
                          optionalEnum<ReferenceCopyKind>(object, "referenceKind"),
                          requiredValue<std::string>(object, "id"), requiredDate(object, "createdAt"));
        if (object.contains("leftOutPathCount") && !object["leftOutPathCount"].is_null()) {
            const auto& count = object["leftOutPathCount"];
            if (!count.is_number_integer() || count.get<long long>() < 0 ||
                count.get<long long>() > std::numeric_limits<int>::max())
                throw DecodeError("leftOutPathCount is not a count");
            command.leftOutPathCount = static_cast<int>(count.get<long long>());
        }
        return command;
    });
}

std::string_view toString(VTCommand::Verb verb) {
    return verbTexts[static_cast<std::size_t>(verb)];
}

template <> std::optional<VTCommand::Verb> fromString<VTCommand::Verb>(std::string_view text) {
    for (std::size_t i = 0; i < verbTexts.size(); ++i) {
        if (verbTexts[i] == text)
            return static_cast<VTCommand::Verb>(i);
    }
    return std::nullopt;
}

} // namespace veltrip
