/*
 * Checks that one application identifier can be claimed by one instance at a time, within a
 * process and across processes, and that a running instance hears reopen requests. The object
 * returned by claim() holds the lock, and destroying it gives the identifier up while the lock
 * file stays on disk. The tests therefore control the running state through that object's
 * lifetime.
 */
#include "ProgramPaths.h"
#include "TempHome.h"

#include "VeltripPlatform/AppInstance.h"

#include <gtest/gtest.h>

#include <atomic>
#include <condition_variable>
#include <mutex>

namespace veltrip {
namespace {

class AppInstanceTest : public testing::TempHome {};

TEST_F(AppInstanceTest, IsRunningExactlyWhileAnInstanceHoldsTheLock) {
    EXPECT_FALSE(AppInstance::isRunning("com.example.app"));
    {
        auto instance = AppInstance::claim("com.example.app");
        ASSERT_NE(instance, nullptr);
        EXPECT_TRUE(AppInstance::isRunning("com.example.app"));
        EXPECT_FALSE(AppInstance::isRunning("com.example.other"));
        // Asking leaves the lock where it was.
        EXPECT_TRUE(AppInstance::isRunning("com.example.app"));
    }
    // The file outlives the claim, so its presence alone must not count as a running instance.
    EXPECT_TRUE(exists(AppInstance::lockFilePath("com.example.app").value()));
    EXPECT_FALSE(AppInstance::isRunning("com.example.app"));
}

TEST_F(AppInstanceTest, AnotherProcessCannotClaimWhileOneRuns) {
    auto instance = AppInstance::claim("com.example.app");
    ASSERT_NE(instance, nullptr);
    // The helper's exit code carries the answer: 3 while this process holds the identifier, 0 when
    // the claim succeeds.
    EXPECT_EQ(testing::runProcess({VELTRIP_TEST_HELPER, "claim-instance", "com.example.app"}).exitCode, 3);
    EXPECT_EQ(testing::runProcess({VELTRIP_TEST_HELPER, "claim-instance", "com.example.other"}).exitCode, 0);
    instance.reset();
    EXPECT_EQ(testing::runProcess({VELTRIP_TEST_HELPER, "claim-instance", "com.example.app"}).exitCode, 0);
}

TEST_F(AppInstanceTest, ASecondClaimInTheSameProcessIsRefusedToo) {
    auto first = AppInstance::claim("com.example.app");
    ASSERT_NE(first, nullptr);
    // POSIX record locks belong to the process and would grant this second request, so the refusal
    // cannot rest on them alone.
    EXPECT_EQ(AppInstance::claim("com.example.app"), nullptr);
}

TEST_F(AppInstanceTest, AReopenRequestReachesTheRunningInstance) {
    auto instance = AppInstance::claim("com.example.app");
    ASSERT_NE(instance, nullptr);
    std::mutex mutex;
    std::condition_variable changed;
    int reopens = 0;
    instance->observeReopen([&] {
        std::lock_guard lock(mutex);
        ++reopens;
        changed.notify_all();
    });
    AppInstance::requestReopen("com.example.app");
    // The callback may run before this thread waits. The predicate is tested under the mutex
    // before sleeping, so a notification sent earlier is not missed.
    std::unique_lock lock(mutex);
    EXPECT_TRUE(changed.wait_for(lock, std::chrono::seconds(10), [&] { return reopens == 1; }));
}

TEST_F(AppInstanceTest, AReopenRequestWithNobodyRunningIsHarmless) {
    AppInstance::requestReopen("com.example.app");
    EXPECT_FALSE(AppInstance::isRunning("com.example.app"));
}

} // namespace
} // namespace veltrip
