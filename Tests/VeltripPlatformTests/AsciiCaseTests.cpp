#include "VeltripPlatform/AsciiCase.h"

#include <gtest/gtest.h>

namespace veltrip {
namespace {

// Only the 52 letters change: the bytes beside them in the table and every byte of a UTF-8 sequence
// ("É" is C3 89, "é" C3 A9) stay as they are.
TEST(AsciiCase, TurnsTheLettersAndNothingElse) {
    EXPECT_EQ(AsciiCase::lowered("@AZ[`az{ Report-2.PDF \xC3\x89"), "@az[`az{ report-2.pdf \xC3\x89");
    std::string flipped;
    for (const char c : std::string_view("@AZ[`az{ \xC3\x89\xC3\xA9"))
        flipped += AsciiCase::otherCase(c);
    EXPECT_EQ(flipped, "@az[`AZ{ \xC3\x89\xC3\xA9");
}

} // namespace
} // namespace veltrip
