/*
 * Builds the alerts around permanent deletion and reads the confirmation's answer. A caller first
 * looks for a protected path and shows the refusal if there is one; otherwise it asks for
 * confirmation and goes ahead only when confirmed returns true. Which paths are protected is
 * decided by FileOpExecutor, not here.
 */
#include "VeltripCore/FileOps/DeleteAlert.h"

#include "VeltripCore/FileOps/FileOpExecutor.h"
#include "VeltripCore/References/ReferenceFormat.h"

#include <fmt/format.h>

#include <algorithm>

namespace veltrip::DeleteAlert {

std::optional<std::string> firstProtectedPath(const std::vector<std::string>& paths,
                                              const std::string& home) {
    // Stops at the first hit, since one protected path is enough to refuse and the refusal names a
    // single item.
    const auto found = std::find_if(paths.begin(), paths.end(), [&home](const std::string& path) {
        return FileOpExecutor::isDeletionProtected(path, home);
    });
    if (found == paths.end())
        return std::nullopt;
    return *found;
}

Alert makeConfirmation(const std::vector<std::string>& paths) {
    const std::size_t count = paths.size();
    const bool single = count == 1;

    std::string listed;
    // Twelve paths give ten lines and then "…and 2 more"; exactly ten give no closing line.
    for (std::size_t i = 0; i < std::min(count, maxListedNames); ++i) {
        if (i > 0)
            listed += '\n';
        listed += ReferenceFormat::name(paths[i]);
    }
    if (count > maxListedNames)
        listed += fmt::format("\n…and {} more", count - maxListedNames);

    Alert alert;
    alert.style = Alert::Style::critical;
    // An empty selection takes the plural form, so front() is not touched without an element.
    alert.messageText = single ? fmt::format("Permanently delete “{}”?", ReferenceFormat::name(paths.front()))
                               : fmt::format("Permanently delete {} items?", count);
    alert.informativeText =
        fmt::format("This can’t be undone. {} be moved to the Trash - {} removed immediately.\n\n{}",
                    single ? "It won’t" : "They won’t", single ? "it is" : "they are", listed);
    alert.buttons = {"Delete", "Cancel"};
    alert.defaultButton = std::nullopt;
    alert.escapeButton = 1;
    return alert;
}

// Index 0 is Delete's place in makeConfirmation, so the two must change together. An alert closed
// without a button gives an empty optional, which does not equal 0 and so counts as no.
bool confirmed(std::optional<std::size_t> button) {
    return button == std::optional<std::size_t>(0);
}

Alert makeRefusal(const std::string& path) {
    Alert alert;
    alert.style = Alert::Style::warning;
    alert.messageText = fmt::format("Can’t permanently delete “{}”", ReferenceFormat::name(path));
    alert.informativeText =
        "For safety, Veltrip won’t permanently delete a system folder, a home folder, or a "
        "disk. Nothing was deleted.";
    alert.buttons = {"OK"};
    // The one button answers both Return and Escape.
    alert.defaultButton = 0;
    alert.escapeButton = 0;
    return alert;
}

} // namespace veltrip::DeleteAlert
