#include "VeltripCore/Archives/Archives.h"

#include "VeltripCore/Foundation/Text.h"
#include "VeltripCore/References/ReferenceFormat.h"

namespace veltrip::Archives {

bool isExtractableZip(const std::vector<std::string>& paths) {
    if (paths.size() != 1)
        return false;
    const std::string name = ReferenceFormat::name(Text::trimmed(paths.front()));
    return !name.starts_with(".") && Text::lowercased(name).ends_with(".zip");
}

} // namespace veltrip::Archives
