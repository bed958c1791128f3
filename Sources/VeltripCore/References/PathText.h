#pragma once

#include <cstddef>
#include <string>
#include <vector>

// A path is bytes, and the places that hold a path as text (the clipboard, a name a tool edits as
// text) hold only UTF-8: a name changed to fit would name another file. These split such paths off
// and say, in one wording everywhere, what was left out.
namespace veltrip::PathText {

struct Split {
    std::vector<std::string> text; // the UTF-8 paths, in order
    std::size_t leftOut = 0;       // how many were not

    bool operator==(const Split&) const = default;
};

Split split(const std::vector<std::string>& paths);

// "Left out 2 path(s) whose names aren't valid UTF-8, which the clipboard can't hold."
std::string clipboardNote(std::size_t leftOut);
// "Left out 1 item(s) whose names aren't valid UTF-8, which can't be renamed as text."
std::string renameNote(std::size_t leftOut);

} // namespace veltrip::PathText
