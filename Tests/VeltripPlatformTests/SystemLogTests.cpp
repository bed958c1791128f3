/*
 * Checks that SystemLog passes each line to the echo callback in order with its level, with
 * control characters escaped.
 */
#include "VeltripPlatform/SystemLog.h"

#include <gtest/gtest.h>

namespace veltrip {
namespace {

TEST(SystemLog, HandsEveryLineAndItsLevelToTheEcho) {
    std::vector<std::pair<SystemLog::Level, std::string>> echoed;
    SystemLog log("com.olvane.veltrip.Extension",
                  [&](SystemLog::Level level, const std::string& line) { echoed.emplace_back(level, line); });
    log.write("copyReference Copy Path → app count=1");
    // The text holds printf directives and must arrive unchanged, so a message is never taken as a
    // format.
    log.error("100% wrong %s");
    log.write("moveToTrash paths=/h/x\nvictim.txt\t\x7f");
    EXPECT_EQ(log.identifier(), "com.olvane.veltrip.Extension");
    EXPECT_EQ(echoed, (std::vector<std::pair<SystemLog::Level, std::string>>{
                          {SystemLog::Level::standard, "copyReference Copy Path → app count=1"},
                          {SystemLog::Level::error, "100% wrong %s"},
                          {SystemLog::Level::standard, "moveToTrash paths=/h/x\\nvictim.txt\\t\\u{7f}"}}));
}

} // namespace
} // namespace veltrip
