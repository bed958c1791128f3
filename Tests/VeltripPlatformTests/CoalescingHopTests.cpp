#include "VeltripPlatform/CoalescingHop.h"
#include "VeltripPlatform/PumpedMainQueue.h"

#include <gtest/gtest.h>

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

} // namespace
} // namespace veltrip
