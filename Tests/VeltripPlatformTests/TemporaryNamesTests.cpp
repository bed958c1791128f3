#include "VeltripPlatform/TemporaryNames.h"

#include <gtest/gtest.h>

#include <thread>

using namespace veltrip;

namespace {

// A name made in a job carries the job's tag right after the prefix, so the job's record can name
// everything the job may leave behind by one prefix per folder; outside a job it carries none.
TEST(TemporaryNames, NamesCarryTheTagOfTheJobOnTheirThread) {
    EXPECT_EQ(TemporaryNames::currentTag(), std::nullopt);
    const std::string plain = TemporaryNames::make(".veltrip-copy-");
    EXPECT_EQ(plain.size(), std::string(".veltrip-copy-").size() + 16);
    {
        const TemporaryNames::JobTag outer("JOB-A");
        const std::string tagged = TemporaryNames::make(".kw-img-", ".tmp");
        EXPECT_TRUE(tagged.starts_with(TemporaryNames::taggedPrefix(".kw-img-", "JOB-A"))) << tagged;
        EXPECT_TRUE(tagged.starts_with(".kw-img-JOB-A-")) << tagged;
        EXPECT_TRUE(tagged.ends_with(".tmp")) << tagged;
        EXPECT_NE(tagged, TemporaryNames::make(".kw-img-", ".tmp"));
        {
            const TemporaryNames::JobTag inner("JOB-B");
            EXPECT_TRUE(TemporaryNames::make(".x-").starts_with(".x-JOB-B-"));
        }
        EXPECT_EQ(TemporaryNames::currentTag(), "JOB-A");
        // Another thread runs another job, or none.
        std::optional<std::string> elsewhere = "unset";
        std::thread([&] { elsewhere = TemporaryNames::currentTag(); }).join();
        EXPECT_EQ(elsewhere, std::nullopt);
    }
    EXPECT_EQ(TemporaryNames::currentTag(), std::nullopt);
}

} // namespace
