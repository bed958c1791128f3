/*
 * Checks how the last move or copy is remembered so that it can be offered again. A destination
 * and an optional label are normalised into a record, which is stored as JSON under one key of the
 * group's preferences and loaded back from there. The store tests share that key: some go through
 * the normal save, others plant raw text to see what loading makes of it.
 */
#include "VeltripCore/Channel/Preferences.h"
#include "VeltripCore/Destinations/LastTransfer.h"

#include "TempHome.h"

#include <gtest/gtest.h>

#include <cstdlib>

namespace veltrip {
namespace {

using LastTransfer::Kind;
using LastTransfer::Record;

TEST(LastTransfer, MakeRecordNormalisesAndLabels) {
    struct Case {
        std::optional<std::string> label;
        std::string destination;
        std::optional<Record> expected;
    };
    // Blanks around destination and label are trimmed, and a trailing slash goes. A label of
    // blanks counts as none, so the folder's name stands in: "/home/a/Projects/" gives "Projects".
    // A blank destination gives no record, even with a label.
    const Case cases[] = {
        {std::nullopt, "/home/a/Projects/", Record{Kind::move, "/home/a/Projects", "Projects"}},
        {"  ", "/home/a/Projects/", Record{Kind::move, "/home/a/Projects", "Projects"}},
        {" Work ", " /w ", Record{Kind::move, "/w", "Work"}},
        {std::nullopt, "/x/com~apple~CloudDocs",
         Record{Kind::move, "/x/com~apple~CloudDocs", "iCloud Drive"}},
        {"Label", "  ", std::nullopt},
    };
    for (const auto& c : cases)
        EXPECT_EQ(LastTransfer::makeRecord(FileOpKind::move, c.destination, c.label), c.expected)
            << c.destination;
    EXPECT_EQ(LastTransfer::makeRecord(FileOpKind::copy, "/d", std::nullopt)->kind, Kind::copy);
}

TEST(LastTransfer, KindTextsAndVerbs) {
    EXPECT_EQ(toString(Kind::move), "move");
    EXPECT_EQ(toString(Kind::copy), "copy");
    EXPECT_EQ(fromString<Kind>("copy"), Kind::copy);
    EXPECT_EQ(fromString<Kind>("Copy"), std::nullopt);
    EXPECT_EQ(LastTransfer::fileOpVerb(Kind::move), VTCommand::Verb::moveToFavorite);
    EXPECT_EQ(LastTransfer::fileOpVerb(Kind::copy), VTCommand::Verb::copyToFavorite);
}

TEST(LastTransfer, MenuTitleQuotesTheStoredLabelVerbatim) {
    EXPECT_EQ(LastTransfer::menuTitle({Kind::copy, "/p", "Projects"}), "Copy to \u201CProjects\u201D Again");
    EXPECT_EQ(LastTransfer::menuTitle({Kind::move, "/p", "My  \"old\" "}),
              "Move to \u201CMy  \"old\" \u201D Again");
}

class LastTransferStore : public testing::TempHome {
protected:
    // Writes the bytes straight under the key, past save, so that a test can plant text that save
    // would not produce.
    void storeJSON(const std::string& text) {
        Preferences::appGroupSuite()->set(LastTransfer::defaultsKey,
                                          DefaultsSuite::Data(text.begin(), text.end()));
    }
};

TEST_F(LastTransferStore, SavedRecordLoadsBackAndNoneRemovesIt) {
    EXPECT_EQ(LastTransfer::load(), std::nullopt);
    const Record record{Kind::copy, "/home/a/Projects", "Projects"};
    ASSERT_TRUE(LastTransfer::save(record));
    EXPECT_EQ(LastTransfer::load(), record);
    ASSERT_TRUE(LastTransfer::save(std::nullopt));
    EXPECT_EQ(LastTransfer::load(), std::nullopt);
    // Loading also gives nothing for an unreadable value, so the key itself is checked to be gone.
    EXPECT_FALSE(Preferences::appGroupSuite()->contains(LastTransfer::defaultsKey));
}

TEST_F(LastTransferStore, RecordWithABlankDestinationKeepsTheStoredOne) {
    ASSERT_TRUE(LastTransfer::record(FileOpKind::move, "/home/a/Projects/"));
    // The refused call must not clear or overwrite what is stored, unlike saving an empty record,
    // which removes it.
    EXPECT_FALSE(LastTransfer::record(FileOpKind::copy, "  ", "x"));
    EXPECT_EQ(LastTransfer::load(), (Record{Kind::move, "/home/a/Projects", "Projects"}));
}

TEST_F(LastTransferStore, UnreadableValuesReadAsNoRecord) {
    // Each of the three fields must be there with the right type, the kind must be a known one and
    // the destination must not be empty. Failing one of these drops the whole record; no field is
    // filled in by default.
    const std::string unreadable[] = {
        R"({"kind":"rename","destination":"/d","label":"d"})",
        R"({"kind":"move","destination":"/d"})",
        R"({"kind":"move","destination":5,"label":"d"})",
        R"({"kind":"move","destination":"","label":"d"})",
        R"(["move"])",
        "{",
    };
    for (const auto& text : unreadable) {
        storeJSON(text);
        EXPECT_EQ(LastTransfer::load(), std::nullopt) << text;
    }
}

// Trimming happens when a record is made, not when it is loaded: the trailing slash and the blanks
// in the label stay, and the unknown field is ignored.
TEST_F(LastTransferStore, AStoredRecordIsReturnedAsDecoded) {
    storeJSON(R"({"kind":"move","destination":"/d/","label":" L ","extra":1})");
    EXPECT_EQ(LastTransfer::load(), (Record{Kind::move, "/d/", " L "}));
}

TEST_F(LastTransferStore, AnUnstorableRecordRemovesTheOldOneAndReportsFailure) {
    ASSERT_TRUE(LastTransfer::save(Record{Kind::move, "/old", "old"}));
    // The byte FF is not valid UTF-8, so JSON cannot hold this path. The old record goes all the
    // same, so a failed save does not leave an earlier destination on offer.
    EXPECT_FALSE(LastTransfer::save(Record{Kind::move, "/bad\xff", "bad"}));
    EXPECT_EQ(LastTransfer::load(), std::nullopt);
}

TEST_F(LastTransferStore, WithoutTheGroupSuiteNothingIsStored) {
    setenv("VELTRIP_NO_GROUP_CONTAINER", "1", 1);
    EXPECT_FALSE(LastTransfer::save(Record{Kind::move, "/d", "d"}));
    EXPECT_EQ(LastTransfer::load(), std::nullopt);
    // The variable belongs to the whole process and would reach later tests. The checks above are
    // EXPECTs, which do not end the test on failure, so this line is still reached.
    unsetenv("VELTRIP_NO_GROUP_CONTAINER");
    // With the suite back there is still no record, so the refused save left nothing behind in it.
    EXPECT_EQ(LastTransfer::load(), std::nullopt);
}

} // namespace
} // namespace veltrip
