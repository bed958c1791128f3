/*
 * Gives the file manager's own name when it is known, else generic wording whose article and
 * capitals suit one place in a text; an empty name counts as unknown.
 */
#include "VeltripCore/Foundation/FileManagerName.h"

namespace veltrip {

std::string FileManagerName::inSentence() const {
    return isKnown() ? name : "the file manager";
}

std::string FileManagerName::atSentenceStart() const {
    return isKnown() ? name : "The file manager";
}

std::string FileManagerName::inTitle() const {
    return isKnown() ? name : "the File Manager";
}

std::string FileManagerName::beforeNoun() const {
    return isKnown() ? name : "file manager";
}

std::string FileManagerName::beforeNounInTitle() const {
    return isKnown() ? name : "File Manager";
}

} // namespace veltrip
