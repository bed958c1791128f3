/*
 * Rings bells by identifier and waits for the Listener's callback. The test thread blocks while it
 * waits, so the callback has to run on another thread, and the counters are shared under a mutex.
 */
#include "TempHome.h"

#include "VeltripPlatform/Doorbell.h"

#include <gtest/gtest.h>

#include <condition_variable>
#include <mutex>
#include <sys/stat.h>

namespace veltrip {
namespace {

using testing::TempHome;

class DoorbellTest : public TempHome {};

TEST_F(DoorbellTest, RingingNobodyIsNotAnError) {
    Doorbell::ring("com.example.nobody");
    EXPECT_FALSE(exists(Doorbell::socketPath("com.example.nobody").value()));
}

TEST_F(DoorbellTest, ARingReachesTheListenerInAPrivateFolder) {
    std::mutex mutex;
    std::condition_variable rang;
    int rings = 0;
    // Declared after the mutex, condition and counter it captures, the listener is destroyed
    // before them.
    Doorbell::Listener listener("com.example.bell", [&] {
        std::lock_guard lock(mutex);
        ++rings;
        rang.notify_all();
    });
    ASSERT_TRUE(listener.listening());

    struct stat folder {};
    ASSERT_EQ(::stat(path("run/veltrip").c_str(), &folder), 0);
    EXPECT_EQ(folder.st_mode & 0777, 0700u);

    Doorbell::ring("com.example.bell");
    std::unique_lock lock(mutex);
    // The predicate also covers a ring that arrived before the wait began.
    EXPECT_TRUE(rang.wait_for(lock, std::chrono::seconds(5), [&] { return rings >= 1; }));
}

TEST_F(DoorbellTest, ASecondListenerTakesTheBellOver) {
    std::mutex mutex;
    std::condition_variable rang;
    int firstRings = 0;
    int secondRings = 0;
    Doorbell::Listener first("com.example.bell", [&] {
        std::lock_guard lock(mutex);
        ++firstRings;
    });
    Doorbell::Listener second("com.example.bell", [&] {
        std::lock_guard lock(mutex);
        ++secondRings;
        rang.notify_all();
    });
    Doorbell::ring("com.example.bell");
    std::unique_lock lock(mutex);
    EXPECT_TRUE(rang.wait_for(lock, std::chrono::seconds(5), [&] { return secondRings >= 1; }));
    // The wait returned with the mutex held again, so this read is guarded. The first listener is
    // still alive here but must stay silent.
    EXPECT_EQ(firstRings, 0);
}

} // namespace
} // namespace veltrip
