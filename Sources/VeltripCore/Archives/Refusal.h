#pragma once

#include <string>
#include <string_view>

namespace veltrip::Archives {

// Why a top-level item of an archive is not extracted. When several hold, the first in this order
// is the one given.
enum class Refusal {
    unsafeName,        // its name could not be created safely (control characters, ".", "..", none at all)
    leavesFolder,      // an entry climbs out of the destination with ".."
    linkOutside,       // a link in it points outside the destination, or is absolute
    throughLink,       // an entry would be written through a link
    repeatedName,      // a file in it is given more than once, so one would silently replace another
    encrypted,         // an entry needs a password
    unsupportedMethod, // an entry is compressed in a way this system's unzip cannot undo
    nameTooLong,       // a name in it is longer than a name on the destination's volume may be
};

// The reason as the preview and the result notice give it, e.g. "Link points outside the
// destination folder".
std::string_view displayText(Refusal refusal);
// The reason with what it names: for `unsupportedMethod`, the method ("Compressed with LZMA, which
// this system's unzip can't extract").
std::string displayText(Refusal refusal, std::string_view method);

} // namespace veltrip::Archives
