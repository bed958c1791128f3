#pragma once

#include "VeltripCore/Images/ImageToolsFormat.h"
#include "VeltripCore/Images/ImageToolsMode.h"
#include "VeltripCore/Images/ImageToolsRowState.h"

#include <cstddef>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

// Planning the image tool: for every offered file, whether it can be resized or converted, and the
// name and place of its new file, always beside the source. Nothing here looks at the disk: facts
// come in as fields, and whether a path is taken through a predicate.
namespace veltrip::ImageTools {

// An output is written beside its destination under a hidden name of this form until it is complete
// (TemporaryNames).
inline constexpr std::string_view temporaryPrefix = ".kw-img-";
inline constexpr std::string_view temporarySuffix = ".tmp";

// The panel's choices; the caller supplies every one.
struct Settings {
    Mode mode = Mode::resize;
    // The longest side allowed when resizing.
    int maxPixels = 0;
    // The target when converting.
    Format format = Format::jpeg;
    int quality = 0;

    bool operator==(const Settings&) const = default;
};

// One offered file and what the caller knows of it.
struct Source {
    // Trailing "/" are dropped.
    Source(std::string_view path, bool exists, bool isImage,
           std::optional<std::string> sourceUTTypeIdentifier, std::optional<std::string> sourceExtension);

    std::string path;
    // Something that is not a folder stands there.
    bool exists = false;
    bool isImage = false;
    std::optional<std::string> sourceUTTypeIdentifier;
    // The type's usual extension, for a name that has none.
    std::optional<std::string> sourceExtension;

    bool operator==(const Source&) const = default;
};

// One job for the image processor.
struct PlannedOp {
    std::string source;
    std::string destination;
    // The source's own type when resizing, the format's when converting.
    std::string targetUTTypeIdentifier;
    // None when converting: the image keeps its size.
    std::optional<int> maxPixels;
    int quality = 0;

    bool operator==(const PlannedOp&) const = default;
};

// One preview row. A row that is not ready keeps the source's name and path as its new ones.
struct Row {
    std::string source;
    std::string oldName;
    std::string newName;
    std::string destination;
    RowState state = RowState::ready;

    bool operator==(const Row&) const = default;
};

struct Plan {
    // One per source, in order.
    std::vector<Row> rows;
    // One per ready row, in order.
    std::vector<PlannedOp> operations;

    // Something to do: a missing file, a non-image or a file already in the target format is left
    // out, never a reason to hold back the others.
    bool canExecute() const;

    bool operator==(const Plan&) const = default;
};

// True when anything stands at the full path.
using DestinationExists = std::function<bool(const std::string& path)>;

Plan plan(const std::vector<Source>& sources, const Settings& settings,
          const DestinationExists& destinationExists);

} // namespace veltrip::ImageTools
