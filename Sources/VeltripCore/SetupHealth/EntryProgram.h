#pragma once

#include <string>

// What the program that one of Veltrip's entries names (a file-manager entry's menu program, the
// autostart entry's app) is to the copy of Veltrip that is running. Such an entry keeps working only
// while its program is there: a copy deleted, rebuilt elsewhere or removed by the package manager
// leaves it pointing at nothing, and the running copy writes it again at its start.
namespace veltrip::EntryProgram {

enum class Standing {
    ours,      // the running copy's own program
    gone,      // no executable file is there any more
    otherCopy, // an executable of the same name elsewhere: another copy of Veltrip
    foreign,   // another program, which the user chose
};

// Whether entries of another copy are taken over at the start: an installed copy takes them over,
// since what a package or make install put in place is the copy meant to run; a copy in a build tree
// leaves them, so that trying a build never points the user's menus into it.
enum class OtherCopies { keep, takeOver };

// `named` is the absolute path the entry runs, `ours` the running copy's program of that name.
Standing standingOf(const std::string& named, const std::string& ours);
// Whether the start rewrites an entry whose program stands so (an entry of the running copy's own
// program is rewritten only when it differs from what it writes now, which the caller tells).
bool rewrittenAtStart(Standing standing, OtherCopies otherCopies);

} // namespace veltrip::EntryProgram
