/*
 * Words the question about taken names and turns the pressed button back into one choice per
 * source path. The two halves are tied by button position alone: makeAlert lays the buttons out
 * and answer looks the index up in a table of the same order.
 */
#include "VeltripCore/FileOps/ConflictAlert.h"

#include "VeltripCore/References/ReferenceFormat.h"

#include <fmt/format.h>

namespace veltrip::ConflictAlert {

namespace {

// Must stay in the order of the first three buttons in makeAlert. Cancel comes last and has no
// entry, so its index 3 falls outside the table.
constexpr ConflictResolution buttonResolutions[] = {ConflictResolution::keepBoth, ConflictResolution::replace,
                                                    ConflictResolution::skip};

} // namespace

std::string namesList(const std::vector<std::string>& names, std::size_t max) {
    std::string text;
    const std::size_t listed = std::min(names.size(), max);
    for (std::size_t i = 0; i < listed; ++i) {
        if (i > 0)
            text += '\n';
        text += names[i];
    }
    // With 10 names and a limit of 8, the eight listed lines are followed by "… and 2 more".
    if (names.size() > max)
        text += fmt::format("\n… and {} more", names.size() - max);
    return text;
}

Alert makeAlert(const std::vector<std::string>& conflicts, const std::string& destDir, FileOpKind kind,
                const std::optional<std::string>& verbOverride) {
    const std::string destinationName = ReferenceFormat::name(destDir);
    std::vector<std::string> itemNames;
    itemNames.reserve(conflicts.size());
    for (const auto& path : conflicts)
        itemNames.push_back(ReferenceFormat::name(path));
    const std::string verb = verbOverride.value_or(kind == FileOpKind::copy ? "Copy" : "Move");
    const bool single = conflicts.size() == 1;

    Alert alert;
    alert.style = Alert::Style::warning;
    // An empty list would take the plural form and speak of 0 items; front() is reached with
    // exactly one conflict.
    alert.messageText =
        single ? fmt::format("“{}” already exists in “{}”", itemNames.front(), destinationName)
               : fmt::format("{} items already exist in “{}”", conflicts.size(), destinationName);
    alert.informativeText = fmt::format("{}\n\nChoose how {} should handle {}",
                                        namesList(itemNames, maxListedNames), verb, single ? "it." : "them.");
    alert.buttons = {"Keep Both", "Replace", "Skip", "Cancel"};
    alert.defaultButton = 0;
    alert.escapeButton = 3;
    return alert;
}

std::optional<std::map<std::string, ConflictResolution>> answer(const std::vector<std::string>& conflicts,
                                                                std::optional<std::size_t> button) {
    // A missing button and Cancel both end here, so the caller gets no map at all rather than an
    // empty one.
    if (!button || *button >= std::size(buttonResolutions))
        return std::nullopt;
    std::map<std::string, ConflictResolution> choices;
    // Keyed by full source path, so a path listed twice yields one entry.
    for (const auto& path : conflicts)
        choices[path] = buttonResolutions[*button];
    return choices;
}

} // namespace veltrip::ConflictAlert
