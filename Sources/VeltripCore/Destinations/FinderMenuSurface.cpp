/*
 * Maps menu surfaces to their texts and back through one table, so both directions agree.
 */
#include "VeltripCore/Destinations/FinderMenuSurface.h"

#include <array>
#include <utility>

namespace veltrip {

namespace {

constexpr std::array<std::pair<FinderMenuSurface, std::string_view>, 4> texts = {{
    {FinderMenuSurface::items, "items"},
    {FinderMenuSurface::container, "container"},
    {FinderMenuSurface::sidebar, "sidebar"},
    {FinderMenuSurface::toolbar, "toolbar"},
}};

} // namespace

// A value outside the table reads as "items".
std::string_view toString(FinderMenuSurface surface) {
    for (const auto& [value, text] : texts) {
        if (value == surface)
            return text;
    }
    return "items";
}

// Matches exactly, case included: "sidebar" is found, "Sidebar" gives none.
template <> std::optional<FinderMenuSurface> fromString<FinderMenuSurface>(std::string_view text) {
    for (const auto& [value, name] : texts) {
        if (name == text)
            return value;
    }
    return std::nullopt;
}

} // namespace veltrip
