/*
 * Has Favorites seed its records from the default candidates and logs the result as label=path
 * pairs. A candidate exists when stat succeeds, which follows symbolic links and accepts files as
 * well as folders.
 */
#include "Veltrip/AppDelegate.h"

#include "VeltripCore/Channel/VTLog.h"
#include "VeltripCore/Destinations/Favorites.h"
#include "VeltripCore/Foundation/LogFormat.h"

#include <sys/stat.h>

namespace veltrip {

void AppDelegate::seedFavoritesIfNeeded() {
    const auto seeding = Favorites::seedIfNeeded(Favorites::defaultCandidates(), [](const std::string& path) {
        struct stat info {};
        return ::stat(path.c_str(), &info) == 0;
    });
    std::vector<std::string> shown;
    for (const auto& record : seeding.records)
        shown.push_back(record.displayLabel() + "=" + record.path);
    VTLog::write("favorites: " + LogFormat::list(shown));
}

} // namespace veltrip
