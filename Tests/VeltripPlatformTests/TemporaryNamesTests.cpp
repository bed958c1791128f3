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

// A job's leftovers are told by their exact form: the tagged prefix, the sixteen digits `make` draws,
// the suffix; never by a prefix alone.
TEST(TemporaryNames, TheMadeFormIsTheExactFormMakeGives) {
    const TemporaryNames::JobTag tag("JOB");
    const std::string tagged = TemporaryNames::taggedPrefix(".kw-img-", "JOB");
    for (int i = 0; i < 50; ++i)
        EXPECT_TRUE(TemporaryNames::isMade(TemporaryNames::make(".kw-img-", ".tmp"), tagged, ".tmp"));
    for (const std::string& name :
         {tagged, tagged + "0123456789abcdef", tagged + "0123456789abcdef.tmp.txt",
          tagged + "0123456789abcde.tmp", tagged + "0123456789abcdeg.tmp", tagged + "0123456789ABCDEF.tmp",
          tagged + "notes-2026.tmp", "x" + tagged + "0123456789abcdef.tmp"})
        EXPECT_FALSE(TemporaryNames::isMade(name, tagged, ".tmp")) << name;
}

} // namespace
