/*
 * Tidies folder paths purely as text and derives a display name from the tidied form.
 */
#include "VeltripCore/Favorites.h"

#include "VeltripCore/Text.h"

namespace veltrip::Favorites {

std::string normalizePath(std::string_view path) {
    std::string result = Text::trimmed(path);
    while (result.size() > 1 && result.back() == '/')
        result.pop_back();
    return result;
}

std::string defaultLabel(std::string_view path) {
    const std::string normalized = normalizePath(path);
    if (normalized.empty())
        return "Destination";
    if (normalized == "/")
        return "/";
    // "/Work/Docs//" has become "/Work/Docs" by now, so the text behind the last slash is "Docs";
    // a path without a slash is its own component.
    const auto slash = normalized.rfind('/');
    const std::string component = slash == std::string::npos ? normalized : normalized.substr(slash + 1);
    if (component == "com~apple~CloudDocs")
        return "iCloud Drive";
    return component.empty() ? normalized : component;
}

} // namespace veltrip::Favorites
