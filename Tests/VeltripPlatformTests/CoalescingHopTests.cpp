#include "VeltripPlatform/CoalescingHop.h"
#include "VeltripPlatform/PumpedMainQueue.h"

#include <gtest/gtest.h>

#include <chrono>
#include <thread>
#include <vector>

namespace veltrip {
namespace {

TEST(CoalescingHop, ManyValuesWhileTheMainThreadIsBusyArriveAsTheLatestOnly) {
    PumpedMainQueue mainQueue;
    std::vector<int> delivered;
    auto hop = CoalescingHop<int>::make(mainQueue, [&](const int& value) {
        EXPECT_TRUE(mainQueue.isMainThread());
        delivered.push_back(value);
    });

    std::thread producer([&] {
        for (int i = 1; i <= 20'000; ++i)
            hop(i);
    });
    producer.join();

    EXPECT_EQ(mainQueue.pump(), 1);
    EXPECT_EQ(delivered, std::vector<int>{20'000});

    hop(20'001);
    hop(20'002);
    EXPECT_EQ(mainQueue.pump(), 1);
    EXPECT_EQ(delivered, (std::vector<int>{20'000, 20'002}));
    EXPECT_EQ(mainQueue.pump(), 0);
}

TEST(CoalescingHop, ValuesKeepTheirOrderWhileTheMainThreadKeepsUp) {
    PumpedMainQueue mainQueue;
    std::vector<int> delivered;
    auto hop = CoalescingHop<int>::make(mainQueue, [&](const int& value) { delivered.push_back(value); });

    std::atomic<bool> done{false};
    std::thread producer([&] {
        for (int i = 1; i <= 5'000; ++i)
            hop(i);
        done = true;
    });
    ASSERT_TRUE(mainQueue.pumpUntil([&] { return done.load(); }, std::chrono::seconds(30)));
    producer.join();
    mainQueue.pump();

    ASSERT_FALSE(delivered.empty());
    EXPECT_EQ(delivered.back(), 5'000);
    for (std::size_t i = 1; i < delivered.size(); ++i)
        EXPECT_LT(delivered[i - 1], delivered[i]);
}

// Progress of a job of tiny items: a main thread that keeps up must not be woken for every one.
TEST(CoalescingHop, AnIntervalSpacesTheDeliveriesAndAnUrgentValueGoesAtOnce) {
    using namespace std::chrono_literals;
    PumpedMainQueue mainQueue;
    std::vector<int> delivered;
    std::vector<std::chrono::steady_clock::time_point> times;
    auto hop = CoalescingHop<int>::make(
        mainQueue,
        [&](const int& value) {
            delivered.push_back(value);
            times.push_back(std::chrono::steady_clock::now());
        },
        300ms, [](const int& value) { return value < 0; });

    hop(1);
    EXPECT_EQ(mainQueue.pump(), 1);
    // Sooner than the interval: they wait, and only the latest goes, even though nothing follows it.
    hop(2);
    hop(3);
    EXPECT_EQ(mainQueue.pump(), 0);
    ASSERT_TRUE(mainQueue.pumpUntil([&] { return delivered.size() == 2; }, 30s));
    EXPECT_EQ(delivered, (std::vector<int>{1, 3}));
    EXPECT_GE(times[1] - times[0], 300ms);

    // An urgent value does not wait, and takes the place of one that did.
    hop(4);
    hop(-5);
    EXPECT_EQ(mainQueue.pump(), 1);
    EXPECT_EQ(delivered, (std::vector<int>{1, 3, -5}));
    // The delivery that was waiting finds nothing left to give: work posted after it, due no sooner,
    // runs after it.
    bool after = false;
    mainQueue.asyncAfter(300ms, [&] { after = true; });
    ASSERT_TRUE(mainQueue.pumpUntil([&] { return after; }, 30s));
    EXPECT_EQ(delivered, (std::vector<int>{1, 3, -5}));
}

} // namespace
} // namespace veltrip
