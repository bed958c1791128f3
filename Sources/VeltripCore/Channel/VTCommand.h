#pragma once

#include "VeltripCore/Destinations/OpenAppKind.h"
#include "VeltripCore/Foundation/Date.h"
#include "VeltripCore/Foundation/EnumText.h"
#include "VeltripCore/References/ReferenceCopyKind.h"

#include <array>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace veltrip {

// One menu choice on its way from the menu program to the app, as a queue file.
struct VTCommand {
    enum class Verb {
        ping,
        showShelf,
        addToShelf,
        openHere,
        moveToFavorite,
        copyToFavorite,
        moveToTrash,
        deleteImmediately,
        copyToDesktop,
        moveToCurrentFolder,
        copyToCurrentFolder,
        addDestinationFavorite,
        copyImage,
        imageTools,
        batchRename,
        singleFileRename,
        smartSelect,
        compareSync,
        reopenWorkspace,
        duplicateScan,
        tidyFolder,
        editTags,
        archiveCompress,
        archiveExtract,
        showActivityHistory,
        showPreferences,
        copyReference,
        copyCdCommand,
    };
    static constexpr int verbCount = 28;

    std::string id;
    Verb verb;
    std::vector<std::string> paths;
    std::optional<std::string> targetPath;
    std::optional<OpenAppKind> appKind;
    std::optional<std::string> renamePresetID;
    std::optional<std::string> syncPresetID;
    std::optional<ReferenceCopyKind> referenceKind;
    Date createdAt;

    // The sender supplies the id and the time: there are no defaults.
    VTCommand(Verb verb, std::vector<std::string> paths, std::optional<std::string> targetPath,
              std::optional<OpenAppKind> appKind, std::optional<std::string> renamePresetID,
              std::optional<std::string> syncPresetID, std::optional<ReferenceCopyKind> referenceKind,
              std::string id, Date createdAt);

    // Compact JSON; unset optionals left out, "appKind" as its number, "createdAt" in seconds since 2001.
    // A path is bytes and JSON carries only UTF-8: paths and a target that are not UTF-8 travel
    // byte-exact beside their shown form ("pathsBytes", "targetPathBytes"; JsonCoding::setText), so
    // the app acts on exactly the files the user selected.
    std::string jsonData() const;
    // None for anything that is not a whole, valid record. Records without the byte keys read as
    // before.
    static std::optional<VTCommand> fromJSONData(std::string_view bytes);

    // The paths, and the target unless it is a Shelf set's id (`reopenWorkspace`), that do not start
    // with "/", in order. Resolved against the app's own working folder, they would name files the
    // user never selected.
    std::vector<std::string> relativePaths() const;
    // The paths, and the target, that hold a NUL byte, in order. No file has such a name: the system
    // would read it cut short at the NUL, a name the user never selected.
    std::vector<std::string> pathsHoldingNul() const;

    bool operator==(const VTCommand&) const = default;
};

std::string_view toString(VTCommand::Verb verb);
template <> std::optional<VTCommand::Verb> fromString<VTCommand::Verb>(std::string_view text);

} // namespace veltrip
