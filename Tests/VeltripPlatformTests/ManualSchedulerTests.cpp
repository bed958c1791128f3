/*
 * Moves a scheduler's clock by hand, so that due times are checked to the millisecond without
 * waiting. Work goes in through after() and runs inside advance(), in order of its due time.
 */
#include "VeltripPlatform/ManualScheduler.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace veltrip {
namespace {

using std::chrono::milliseconds;

TEST(ManualScheduler, RunsWorkOnlyWhenItsTimeHasCome) {
    ManualScheduler clock;
    std::vector<std::string> ran;
    clock.after(milliseconds(300), [&] { ran.push_back("late"); });
    clock.after(milliseconds(150), [&] { ran.push_back("early"); });
    // One millisecond short of the earlier due time, 150; the next step lands exactly on it, which
    // is enough.
    clock.advance(milliseconds(149));
    EXPECT_TRUE(ran.empty());
    clock.advance(milliseconds(1));
    EXPECT_EQ(ran, std::vector<std::string>{"early"});
    clock.advance(milliseconds(150));
    EXPECT_EQ(ran, (std::vector<std::string>{"early", "late"}));
    EXPECT_EQ(clock.now(), milliseconds(300));
    EXPECT_EQ(clock.pendingCount(), 0u);
}

TEST(ManualScheduler, KeepsSchedulingOrderForTheSameMomentAndRunsWhatWorkSchedulesWithinTheStep) {
    ManualScheduler clock;
    std::vector<std::string> ran;
    clock.after(milliseconds(100), [&] {
        ran.push_back("a");
        clock.after(milliseconds(50), [&] { ran.push_back("a+50"); });
        clock.after(milliseconds(500), [&] { ran.push_back("a+500"); });
    });
    clock.after(milliseconds(100), [&] { ran.push_back("b"); });
    // Delays set inside work count from that work's own moment, 100, not from the step's end at
    // 200: a+50 is due at 150 and runs, a+500 at 600 stays pending.
    clock.advance(milliseconds(200));
    EXPECT_EQ(ran, (std::vector<std::string>{"a", "b", "a+50"}));
    EXPECT_EQ(clock.pendingCount(), 1u);
}

} // namespace
} // namespace veltrip
