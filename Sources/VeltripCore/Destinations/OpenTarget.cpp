/*
 * Picks the folder for an action from the selection and the targeted container, and wraps a folder
 * in a shell command. Only a single selected item is tested with isDirectory.
 */
#include "VeltripCore/Destinations/OpenTarget.h"

#include "VeltripCore/References/ReferenceFormat.h"

namespace veltrip::OpenTarget {

std::optional<std::string> resolve(const std::vector<std::string>& selection,
                                   const std::optional<std::string>& targetedContainer,
                                   const std::function<bool(const std::string&)>& isDirectory) {
    std::optional<std::string> container;
    if (targetedContainer)
        container = ReferenceFormat::stripTrailingSlashes(*targetedContainer);
    if (selection.empty())
        return container;
    if (selection.size() == 1) {
        const std::string& only = selection.front();
        return isDirectory(only) ? ReferenceFormat::stripTrailingSlashes(only)
                                 : ReferenceFormat::parent(only);
    }
    // Several items may lie in different folders, so the targeted container outranks them; without
    // one, the first item decides.
    if (container)
        return container;
    return ReferenceFormat::parent(selection.front());
}

std::string cdCommand(std::string_view folder) {
    return "cd " + ReferenceFormat::shellQuoted(folder);
}

} // namespace veltrip::OpenTarget
