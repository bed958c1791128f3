#pragma once

#include "VeltripCore/Channel/VTCommand.h"
#include "VeltripCore/FileOps/FileOpKind.h"
#include "VeltripCore/Foundation/EnumText.h"

#include "VeltripPlatform/DefaultsSuite.h"

#include <optional>
#include <string>
#include <string_view>

// The last move or copy in which at least one item completed, which the menu offers to repeat for the
// current selection. The app writes it; the menu program reads it.
namespace veltrip::LastTransfer {

inline constexpr const char* defaultsKey = "lastTransfer";

// The file jobs' kind, with its texts "move" and "copy".
using Kind = FileOpKind;

VTCommand::Verb fileOpVerb(Kind kind);

struct Record {
    Kind kind;
    std::string destination;
    std::string label;

    // The cleaning initializer: normalises the destination and trims the label. Brace-initialising the
    // fields keeps them as given, which is how a stored record is read back.
    static Record make(Kind kind, std::string_view destination, std::string_view label);

    bool operator==(const Record&) const = default;
};

// None when the destination is blank; a missing or blank label becomes the folder's default label.
std::optional<Record> makeRecord(FileOpKind kind, std::string_view destination,
                                 const std::optional<std::string>& label = std::nullopt);
// Move to “Projects” Again
std::string menuTitle(const Record& record);

// None without the app-group suite, without a stored value, or when it does not decode.
std::optional<Record> load();
// The same from a suite already opened (none: unavailable), such as a snapshot of it.
std::optional<Record> load(const std::optional<DefaultsSuite>& suite);
// Stores the record, or removes the stored one when given none; reports whether that reached the suite.
bool save(const std::optional<Record>& record);
// Saves only when a record could be made, so a blank destination leaves the stored one in place.
bool record(FileOpKind kind, std::string_view destination,
            const std::optional<std::string>& label = std::nullopt);

} // namespace veltrip::LastTransfer
