/*
 * Turns the offered files and the panel's settings into preview rows and the jobs to run. Each
 * source is first sorted out as missing, unsupported or unchanged, and such a source gets a row
 * but no job. The rest get a new name from the mode, then a number if that name is taken on disk
 * or by an earlier source in the same plan. Order therefore matters: the first source to want a
 * name gets it.
 */
#include "VeltripCore/Images/ImageToolsPlan.h"

#include "VeltripCore/FileOps/FileOp.h"
#include "VeltripCore/Foundation/Text.h"
#include "VeltripCore/References/ReferenceFormat.h"

#include <unordered_set>

namespace veltrip::ImageTools {

namespace {

// Ignoring case makes "A.jpg" and "a.jpg" one claim, so two outputs cannot land on the same file
// where the file system ignores case.
std::string claimKey(const std::string& path) {
    return Text::lowercased(ReferenceFormat::stripTrailingSlashes(path));
}

// With 800 as the limit, "photo.png" becomes "photo-800.png". The type's usual extension is used
// only when the name has none, and the name stays bare when neither is known.
std::string resizedName(const std::string& name, const Source& source, int maxPixels) {
    const auto parts = FileOp::splitName(name);
    std::string newName = parts.stem + "-" + std::to_string(maxPixels);
    if (!parts.ext.empty())
        newName += "." + parts.ext;
    else if (source.sourceExtension && !source.sourceExtension->empty())
        newName += "." + *source.sourceExtension;
    return newName;
}

} // namespace

Source::Source(std::string_view path, bool exists, bool isImage,
               std::optional<std::string> sourceUTTypeIdentifier, std::optional<std::string> sourceExtension)
    : path(ReferenceFormat::stripTrailingSlashes(path)), exists(exists), isImage(isImage),
      sourceUTTypeIdentifier(std::move(sourceUTTypeIdentifier)), sourceExtension(std::move(sourceExtension)) {
}

bool Plan::canExecute() const {
    return !operations.empty();
}

Plan plan(const std::vector<Source>& sources, const Settings& settings,
          const DestinationExists& destinationExists) {
    Plan result;
    std::unordered_set<std::string> claimed;
    for (const auto& source : sources) {
        const std::string name = ReferenceFormat::name(source.path);
        const std::string folder = ReferenceFormat::parent(source.path);
        auto blocked = [&](RowState state) {
            result.rows.push_back({source.path, name, name, source.path, state});
        };
        if (!source.exists) {
            blocked(RowState::missing);
            continue;
        }
        // Without a type identifier there is no target type to resize to and nothing to compare
        // with when converting.
        if (!source.isImage || !source.sourceUTTypeIdentifier) {
            blocked(RowState::unsupported);
            continue;
        }
        std::string newName;
        std::string targetType;
        std::optional<int> maxPixels;
        if (settings.mode == Mode::resize) {
            newName = resizedName(name, source, settings.maxPixels);
            targetType = *source.sourceUTTypeIdentifier;
            maxPixels = settings.maxPixels;
        } else {
            targetType = std::string(utTypeIdentifier(settings.format));
            // Compared by type, not by extension: a PNG named "a.jpg" is still converted to JPEG,
            // and its output gets a number because the source itself holds the name.
            if (*source.sourceUTTypeIdentifier == targetType) {
                blocked(RowState::unchanged);
                continue;
            }
            newName = FileOp::splitName(name).stem + "." + std::string(fileExtension(settings.format));
        }
        // The disk alone is not enough, since planned outputs do not exist yet: "a.png" and
        // "a.tiff" converted to JPEG both want "a.jpg".
        auto taken = [&](const std::string& candidate) {
            return destinationExists(candidate) || claimed.count(claimKey(candidate)) > 0;
        };
        std::string finalName = newName;
        std::string destination = FileOp::target(folder, finalName);
        for (long long number = 2; taken(destination); ++number) {
            // Built from `newName` each time, so numbers replace one another instead of piling up.
            finalName = FileOp::numberedName(newName, number);
            destination = FileOp::target(folder, finalName);
        }
        claimed.insert(claimKey(destination));
        result.rows.push_back({source.path, name, finalName, destination, RowState::ready});
        result.operations.push_back({source.path, destination, targetType, maxPixels, settings.quality});
    }
    return result;
}

} // namespace veltrip::ImageTools
