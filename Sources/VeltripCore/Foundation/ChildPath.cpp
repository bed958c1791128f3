/*
 * Joins folder and name: "/a" and "b" give "/a/b".
 */
#include "VeltripCore/Foundation/ChildPath.h"

namespace veltrip {

std::string childPath(const std::string& folder, const std::string& name) {
    return folder == "/" ? "/" + name : folder + "/" + name;
}

} // namespace veltrip
