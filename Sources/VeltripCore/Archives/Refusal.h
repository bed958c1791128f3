#pragma once

#include <string_view>

namespace veltrip::Archives {

// Why a top-level item of an archive is not extracted. When several hold, the first in this order
// is the one given.
enum class Refusal {
    unsafeName,   // its name could not be created safely (control characters, ".", "..", none at all)
    leavesFolder, // an entry climbs out of the destination with ".."
    linkOutside,  // a link in it points outside the destination, or is absolute
    throughLink,  // an entry would be written through a link
    repeatedName, // a file in it is given more than once, so one would silently replace another
    encrypted,    // an entry needs a password
};

// The reason as the preview and the result notice give it, e.g. "Link points outside the
// destination folder".
std::string_view displayText(Refusal refusal);

} // namespace veltrip::Archives
