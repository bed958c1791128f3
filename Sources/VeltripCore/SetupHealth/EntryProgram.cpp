/*
 * Sorts the program an entry runs by what it is to the running copy, and decides from that
 * standing whether the entry is written again.
 */
#include "VeltripCore/SetupHealth/EntryProgram.h"

#include "VeltripCore/References/ReferenceFormat.h"
#include "VeltripPlatform/FileSystem.h"
#include "VeltripPlatform/ProcessStarter.h"

namespace veltrip::EntryProgram {

Standing standingOf(const std::string& named, const std::string& ours) {
    // Comes before the test for existence, so the running copy's own path is ours whatever the
    // disk says, and a link to it is not taken for another copy.
    if (named == ours || FileSystem::isSameFile(named, ours))
        return Standing::ours;
    if (!ProcessStarter::isExecutableFile(named))
        return Standing::gone;
    return ReferenceFormat::name(named) == ReferenceFormat::name(ours) ? Standing::otherCopy
                                                                       : Standing::foreign;
}

bool rewrittenAtStart(Standing standing, OtherCopies otherCopies) {
    switch (standing) {
    case Standing::ours:
    case Standing::gone:
        return true;
    case Standing::otherCopy:
        return otherCopies == OtherCopies::takeOver;
    case Standing::foreign:
        break;
    }
    return false;
}

} // namespace veltrip::EntryProgram
