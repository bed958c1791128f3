/*
 * Builds a fixed list of awkward texts for comparing JSON writers.
 */
#include "JsonWriterTexts.h"

namespace veltrip::testing {

std::vector<std::string> jsonWriterTexts() {
    std::string controls;
    // Starts at 1, giving 31 characters up to 0x1F and no NUL.
    for (char c = 1; c < 0x20; ++c)
        controls += c;
    return {
        "/plain/a.txt",
        "/quote\"back\\slash/x",
        "/ctl/" + controls + "\x7F",
        "/uni/na\xC3\xAFve \xE2\x80\x94 \xF0\x9F\x98\x80",
        "/bad/\xFF\xFE",
        "/tricky/\"items\":[]/y",
    };
}

} // namespace veltrip::testing
