#pragma once

#include <cstddef>
#include <functional>
#include <string>
#include <vector>

// A path is bytes, and the places that hold a path as text (the clipboard, a name a tool edits as
// text) hold only UTF-8: a name changed to fit would name another file. These split such paths off
// and say, in one wording everywhere, what was left out.
namespace veltrip::PathText {

struct Split {
    std::vector<std::string> text; // the UTF-8 paths, in order
    std::size_t leftOut = 0;       // how many were not
    std::size_t missing = 0;       // how many were changed on the way and name nothing on disk

    bool operator==(const Split&) const = default;
};

// With `exists`, a path holding U+FFFD that names nothing is left out too: a file manager that
// cannot pass on a name that is not UTF-8 hands over a changed one (Dolphin puts U+FFFD in place of
// the byte). Other paths that name nothing stay: their texts are still asked for.
Split split(const std::vector<std::string>& paths,
            const std::function<bool(const std::string&)>& exists = nullptr);

// "Left out 2 path(s) whose names aren't valid UTF-8, which the clipboard can't hold."
std::string clipboardNote(std::size_t leftOut);
// The clipboard's note for what a split left out, either kind or both.
std::string clipboardNote(const Split& split);
// "Left out 1 item(s) whose names aren't valid UTF-8, which can't be renamed as text."
std::string renameNote(std::size_t leftOut);

} // namespace veltrip::PathText
