/*
 * Makes a usable folder name out of typed text and, if it is taken, adds a number.
 * `uniqueFolderName` cleans the name once through `sanitizedFolderName` and then asks the caller's
 * `exists` about each candidate, so this code never looks at the disk itself.
 */
#include "VeltripCore/FileOps/NewFolder.h"

#include "VeltripCore/Foundation/Text.h"

#include <unicode/uchar.h>
#include <unicode/utf8.h>

namespace veltrip::NewFolder {

namespace {

// Control and format characters (Cc, Cf) would make a name that cannot be typed or seen.
std::string withoutControlAndFormatCharacters(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    int32_t length = static_cast<int32_t>(text.size());
    const auto* bytes = reinterpret_cast<const uint8_t*>(text.data());
    for (int32_t i = 0; i < length;) {
        int32_t start = i;
        UChar32 c;
        // Moves `i` past one whole character; `c` is negative for malformed UTF-8, whose bytes are
        // kept as they are.
        U8_NEXT(bytes, i, length, c);
        if (c >= 0) {
            int8_t type = u_charType(c);
            if (type == U_CONTROL_CHAR || type == U_FORMAT_CHAR)
                continue;
        }
        out.append(text.substr(std::size_t(start), std::size_t(i - start)));
    }
    return out;
}

std::string trimmedSpacesAndTabs(std::string_view text) {
    auto first = text.find_first_not_of(" \t");
    if (first == std::string_view::npos)
        return "";
    auto last = text.find_last_not_of(" \t");
    return std::string(text.substr(first, last - first + 1));
}

} // namespace

std::string sanitizedFolderName(std::string_view requested) {
    std::string name = Text::trimmed(requested);
    // Traced: " ../a:b" is trimmed, becomes "..-a-b" here and ends as "-a-b" once the leading dots
    // go.
    for (char& c : name) {
        if (c == '/' || c == ':')
            c = '-';
    }
    name = withoutControlAndFormatCharacters(name);
    // Comes after the invisible characters are gone, since one in front of a dot would hide it.
    auto firstNonDot = name.find_first_not_of('.');
    name.erase(0, firstNonDot == std::string::npos ? name.size() : firstNonDot);
    // Dropping dots can bare a blank: ". a" leaves " a".
    name = Text::trimmed(name);

    std::string withoutDots;
    for (char c : name) {
        if (c != '.')
            withoutDots += c;
    }
    if (trimmedSpacesAndTabs(withoutDots).empty())
        return "New Folder";
    return name;
}

std::string uniqueFolderName(std::string_view requested,
                             const std::function<bool(const std::string& name)>& exists) {
    std::string name = sanitizedFolderName(requested);
    if (!exists(name))
        return name;
    // With "Photos" and "Photos 2" taken, this gives "Photos 3". It ends only when `exists`
    // answers false.
    for (long long number = 2;; ++number) {
        std::string candidate = name + " " + std::to_string(number);
        if (!exists(candidate))
            return candidate;
    }
}

} // namespace veltrip::NewFolder
