/*
 * Runs a repeating timer on a scheduler advanced by hand, so that each tick has an exact time.
 * Stopping, restarting or destroying the timer must cancel the ticks still to come.
 */
#include "VeltripPlatform/ManualScheduler.h"
#include "VeltripPlatform/RepeatingTimer.h"

#include <gtest/gtest.h>

#include <vector>

namespace veltrip {
namespace {

using std::chrono::milliseconds;

TEST(RepeatingTimer, FiresFirstAfterItsDelayThenEveryInterval) {
    ManualScheduler scheduler;
    RepeatingTimer timer(scheduler);
    std::vector<long> fired;
    timer.start(milliseconds(800), milliseconds(250), [&] { fired.push_back(scheduler.now().count()); });
    scheduler.advance(milliseconds(1600));
    // The last tick within 1600 is 800 + 3 * 250 = 1550; the next would fall at 1800.
    EXPECT_EQ(fired, (std::vector<long>{800, 1050, 1300, 1550}));
    EXPECT_TRUE(timer.isRunning());
}

TEST(RepeatingTimer, StoppingOrRestartingEndsTheOldRound) {
    ManualScheduler scheduler;
    RepeatingTimer timer(scheduler);
    int ticks = 0;
    timer.start(milliseconds(10), milliseconds(10), [&] {
        // Stopping from inside the callback must already prevent the tick due at 40.
        if (++ticks == 3)
            timer.stop();
    });
    scheduler.advance(milliseconds(100));
    EXPECT_EQ(ticks, 3);
    EXPECT_FALSE(timer.isRunning());

    std::vector<char> fired;
    timer.start(milliseconds(10), milliseconds(10), [&] { fired.push_back('a'); });
    scheduler.advance(milliseconds(15));
    // The clock stands at 115: a fired at 110 and was next due at 120. The restart drops that
    // tick, and b fires at 125 and 135.
    timer.start(milliseconds(10), milliseconds(10), [&] { fired.push_back('b'); });
    scheduler.advance(milliseconds(20));
    EXPECT_EQ(fired, (std::vector<char>{'a', 'b', 'b'}));
}

TEST(RepeatingTimer, ATimerThatIsGoneNeverFires) {
    ManualScheduler scheduler;
    int ticks = 0;
    {
        // The scheduler outlives the timer, so a tick left behind would run in the advance below.
        RepeatingTimer timer(scheduler);
        timer.start(milliseconds(10), milliseconds(10), [&] { ++ticks; });
    }
    scheduler.advance(milliseconds(100));
    EXPECT_EQ(ticks, 0);
}

} // namespace
} // namespace veltrip
