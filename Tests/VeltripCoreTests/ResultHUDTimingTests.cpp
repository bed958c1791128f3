#include "VeltripCore/FileOps/ResultHUDTiming.h"

#include <gtest/gtest.h>

#include <string>

namespace veltrip {
namespace {

TEST(ResultHUDTiming, DelayGrowsWithTextBetweenItsClamps) {
    struct Case {
        std::size_t characters;
        bool hasUndo;
        double expected;
    };
    const Case cases[] = {
        {0, false, 4},     {0, true, 8},      {54, false, 4},   {55, false, 4 + 1.0 / 18},
        {90, false, 6.0},  {90, true, 8},     {126, true, 8},   {127, true, 8 + 1.0 / 18},
        {180, false, 10},  {180, true, 11.0}, {162, false, 10}, {252, true, 15},
        {1000, false, 10}, {1000, true, 15},
    };
    for (const auto& c : cases) {
        // Split across title and detail: both count.
        const std::string title(c.characters / 3, 't');
        const std::string detail(c.characters - title.size(), 'd');
        EXPECT_DOUBLE_EQ(ResultHUDTiming::dismissDelay(title, detail, c.hasUndo), c.expected)
            << c.characters << " characters, undo " << c.hasUndo;
    }
}

TEST(ResultHUDTiming, CountsUserPerceivedCharactersNotBytes) {
    // 90 family emoji (each several code points and 18 bytes) read like 90 characters: 6 s, not 10.
    std::string detail;
    for (int i = 0; i < 90; ++i)
        detail += "👨‍👩‍👧";
    EXPECT_DOUBLE_EQ(ResultHUDTiming::dismissDelay("", detail, false), 6.0);
    // Combining accents do not add characters either.
    std::string accented;
    for (int i = 0; i < 90; ++i)
        accented += "e\u0301";
    EXPECT_DOUBLE_EQ(ResultHUDTiming::dismissDelay(accented, "", false), 6.0);
}

} // namespace
} // namespace veltrip
