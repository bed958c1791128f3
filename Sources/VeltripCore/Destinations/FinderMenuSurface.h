#pragma once

#include "VeltripCore/Foundation/EnumText.h"

#include <optional>
#include <string_view>

namespace veltrip {

// Which file-manager menu is being built.
enum class FinderMenuSurface {
    items,     // selected files or folders
    container, // the window background: the folder shown
    sidebar,   // a sidebar entry
    toolbar,   // the toolbar button
};

std::string_view toString(FinderMenuSurface surface);
template <> std::optional<FinderMenuSurface> fromString<FinderMenuSurface>(std::string_view text);

} // namespace veltrip
