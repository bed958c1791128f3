#pragma once

// Older versions named the group container and its settings file after the app-group identifier, a
// code no user can read. At the agent's start, before anything reads them, what they left is moved
// to the current names (`SharedPaths`), once, each move told in the log. Whatever already stands
// under a current name is never replaced: the older item is then left where it is.
namespace veltrip::LegacyNames {

void moveToCurrentNames();

} // namespace veltrip::LegacyNames
