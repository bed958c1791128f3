/*
 * Turns a refusal into the sentence shown for it; the overload with a method names that method in
 * one case and otherwise copies the fixed text.
 */
#include "VeltripCore/Archives/Refusal.h"

namespace veltrip::Archives {

// The views point at string literals, so they stay valid for as long as the program runs.
std::string_view displayText(Refusal refusal) {
    switch (refusal) {
    case Refusal::unsafeName:
        return "Its name can't be created safely";
    case Refusal::leavesFolder:
        return "Its path leads outside the destination folder";
    case Refusal::linkOutside:
        return "Link points outside the destination folder";
    case Refusal::throughLink:
        return "An entry would be written through a link";
    case Refusal::repeatedName:
        return "A name in this item is given twice in the archive";
    case Refusal::encrypted:
        return "Encrypted: it needs a password";
    case Refusal::unsupportedMethod:
        return "Compressed with a method this system's unzip can't extract";
    case Refusal::nameTooLong:
        return "Name too long";
    }
    // Reached only by a value that is none of the enumerators.
    return "Its name can't be created safely";
}

std::string displayText(Refusal refusal, std::string_view method) {
    // Without a method name the sentence would have a gap, so the general text is used.
    if (refusal == Refusal::unsupportedMethod && !method.empty())
        return "Compressed with " + std::string(method) + ", which this system's unzip can't extract";
    return std::string(displayText(refusal));
}

} // namespace veltrip::Archives
