/*
 * Checks how work is handed between threads by the two queues. SerialQueue must run its items
 * singly and in order, finish them before its destructor returns, and report busy until the worker
 * is idle. PumpedMainQueue must run a block given to sync on the thread that pumps it.
 */
#include "VeltripPlatform/PumpedMainQueue.h"
#include "VeltripPlatform/SerialQueue.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <future>
#include <thread>
#include <vector>

namespace veltrip {
namespace {

TEST(SerialQueue, RunsItemsOneAtATimeInOrder) {
    std::vector<int> order;
    std::atomic<int> running{0};
    bool overlapped = false;
    {
        SerialQueue queue("com.olvane.veltrip.fileop");
        for (int i = 0; i < 50; ++i) {
            queue.async([&, i] {
                // fetch_add returns the count from before the addition, so anything but 0 means
                // another item is still between its two counter steps.
                if (running.fetch_add(1) != 0)
                    overlapped = true;
                order.push_back(i);
                running.fetch_sub(1);
            });
        }
    } // the destructor finishes queued work
    ASSERT_EQ(order.size(), 50u);
    for (int i = 0; i < 50; ++i)
        EXPECT_EQ(order[i], i);
    EXPECT_FALSE(overlapped);
}

TEST(SerialQueue, ReportsBusyWhileWorkRunsOrWaits) {
    SerialQueue queue("com.olvane.veltrip.scan");
    std::promise<void> release;
    auto gate = release.get_future().share();
    std::promise<void> started;
    queue.async([&, gate] {
        started.set_value();
        gate.wait();
    });
    // Once the item has signalled from its own body it stays blocked on the gate, so busy() is
    // asked while work is surely running.
    started.get_future().wait();
    EXPECT_TRUE(queue.busy());
    release.set_value();
    std::promise<void> drained;
    queue.async([&] { drained.set_value(); });
    drained.get_future().wait();
    // The last item has returned from its body; the worker marks itself idle just after, which a
    // loaded machine may take a while to schedule.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (queue.busy() && std::chrono::steady_clock::now() < deadline)
        std::this_thread::yield();
    EXPECT_FALSE(queue.busy());
}

TEST(PumpedMainQueue, SyncFromAnotherThreadWaitsForThePump) {
    PumpedMainQueue main;
    std::atomic<bool> ranOnMain{false};
    std::thread worker([&] { main.sync([&] { ranOnMain = main.isMainThread(); }); });
    // The pump has to come before the join: joining first would block this thread while the worker
    // waits in sync for it.
    EXPECT_TRUE(main.pumpUntil([&] { return ranOnMain.load(); }, std::chrono::seconds(5)));
    worker.join();
    EXPECT_TRUE(ranOnMain);
}

} // namespace
} // namespace veltrip
