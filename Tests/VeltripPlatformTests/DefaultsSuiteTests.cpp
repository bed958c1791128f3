/*
 * Checks a settings store that keeps each named suite in a JSON file, from typed values and
 * hand-written texts to damaged content and concurrent writers. Many tests write through one
 * DefaultsSuite and read through another of the same name, so the compared value has passed
 * through the file. A plain suite follows later changes to the file, while a snapshot keeps what
 * it read until it writes itself. Reading leaves damaged content in place; the next write is what
 * sets it aside and reports it.
 */
#include "ProgramPaths.h"
#include "TempHome.h"

#include "VeltripPlatform/DefaultsSuite.h"

#include <gtest/gtest.h>

#include <thread>

namespace veltrip {
namespace {

using testing::TempHome;

class DefaultsSuiteTest : public TempHome {};

TEST_F(DefaultsSuiteTest, EveryKindReadsBackAsItsOwnKind) {
    DefaultsSuite suite("kinds");
    ASSERT_TRUE(suite.set("flag", true));
    ASSERT_TRUE(suite.set("count", std::int64_t(42)));
    // A double without a fraction is the hard case: stored as a bare 1 it would read back as an
    // integer, which is why the variant's kind is checked below as well as its value.
    ASSERT_TRUE(suite.set("ratio", 1.0));
    ASSERT_TRUE(suite.set("name", std::string("Ünïcode")));
    ASSERT_TRUE(suite.set("list", std::vector<std::string>{"a", "b"}));
    // Zero, bytes that are not valid UTF-8 and a brace would break or be mistaken for JSON if they
    // were stored raw.
    const DefaultsSuite::Data bytes{0, 1, 2, 250, 255, '{'};
    ASSERT_TRUE(suite.set("blob", bytes));

    DefaultsSuite reread("kinds");
    EXPECT_TRUE(reread.boolValue("flag"));
    EXPECT_EQ(reread.integer("count"), 42);
    EXPECT_TRUE(std::holds_alternative<double>(*reread.value("ratio")));
    EXPECT_EQ(reread.doubleValue("ratio"), 1.0);
    EXPECT_EQ(reread.string("name"), "Ünïcode");
    EXPECT_EQ(reread.stringList("list"), (std::vector<std::string>{"a", "b"}));
    EXPECT_EQ(reread.data("blob"), bytes);
    // A value of another kind is not silently converted.
    EXPECT_EQ(reread.string("count"), std::nullopt);
    EXPECT_EQ(reread.data("name"), std::nullopt);
    EXPECT_FALSE(reread.contains("absent"));

    ASSERT_TRUE(reread.remove("flag"));
    // The removal went through the other object, so this one has to notice the changed file, and
    // the neighbouring key must survive.
    EXPECT_FALSE(suite.contains("flag"));
    EXPECT_TRUE(suite.contains("count"));
}

TEST_F(DefaultsSuiteTest, ASnapshotAnswersFromTheMomentItWasTaken) {
    DefaultsSuite suite("moment");
    ASSERT_TRUE(suite.set("list", std::vector<std::string>{"first"}));
    DefaultsSuite snapshot = suite.snapshot();
    ASSERT_TRUE(snapshot.isSnapshot());
    EXPECT_FALSE(suite.isSnapshot());

    // Another writer changes the file: the snapshot keeps what it read, the suite sees the change.
    ASSERT_TRUE(DefaultsSuite("moment").set("list", std::vector<std::string>{"second"}));
    ASSERT_TRUE(DefaultsSuite("moment").set("added", true));
    EXPECT_EQ(snapshot.stringList("list"), (std::vector<std::string>{"first"}));
    EXPECT_FALSE(snapshot.contains("added"));
    EXPECT_EQ(snapshot.all().size(), 1u);
    EXPECT_EQ(suite.stringList("list"), (std::vector<std::string>{"second"}));

    // A snapshot's own write reaches the file and the snapshot, on top of what the file holds now.
    ASSERT_TRUE(snapshot.set("count", std::int64_t(3)));
    // The write starts from the file's current content, not from the snapshot's old one. The file
    // then holds the second list, "added" and "count", and the snapshot takes on that state, so
    // "added" becomes visible in it.
    EXPECT_EQ(snapshot.integer("count"), 3);
    EXPECT_TRUE(snapshot.contains("added"));
    EXPECT_EQ(DefaultsSuite("moment").integer("count"), 3);
}

TEST_F(DefaultsSuiteTest, DataWithBytesOutsideTheAlphabetReadsAsNoData) {
    writeFile(DefaultsSuite("odd").filePath(),
              R"({"good":{"data":"AAEC+v8="},"bad":{"data":"AA*C"},"plain":{"data":""}})");
    DefaultsSuite suite("odd");
    EXPECT_EQ(suite.data("good"), (DefaultsSuite::Data{0, 1, 2, 250, 255}));
    EXPECT_EQ(suite.data("bad"), std::nullopt);
    // An empty text is valid data of no bytes, which differs from the nullopt given for a bad
    // text.
    EXPECT_EQ(suite.data("plain"), DefaultsSuite::Data{});

    // Long data is decoded several groups at a time: every length and a bad byte in any group.
    DefaultsSuite::Data every;
    // The cast wraps modulo 256, so i = 37 gives 259 - 256 = 3. As 7 is odd, the first 256 entries
    // contain every byte value once.
    for (int i = 0; i < 1000; ++i)
        every.push_back(std::uint8_t(i * 7));
    // Base64 turns three bytes into four characters, so the lengths cover each remainder: 6 and
    // 999 leave none, 7 and 1000 leave one byte, 2 and 5 leave two. Both short and long runs are
    // included.
    for (std::size_t length : {1u, 2u, 3u, 5u, 6u, 7u, 12u, 13u, 999u, 1000u}) {
        const DefaultsSuite::Data bytes(every.begin(), every.begin() + long(length));
        ASSERT_TRUE(suite.set("long", bytes));
        EXPECT_EQ(DefaultsSuite("odd").data("long"), bytes) << length;
    }
    // The text has 16 characters in four groups of four. Offset 0 spoils the first group, 5 and 6
    // the second, 11 the end of the third and 13 the last. The text is rebuilt on each pass, so
    // one bad byte is tested at a time.
    for (std::size_t at : {0u, 5u, 6u, 11u, 13u}) {
        std::string text = R"({"spoiled":{"data":"AAECAwQFBgcICQoL"}})";
        text[text.find("AAEC") + at] = '*';
        writeFile(suite.filePath(), text);
        EXPECT_EQ(DefaultsSuite("odd").data("spoiled"), std::nullopt) << at;
    }
}

// The values are read from the text without building its document; each must read as the decoded
// document gives it, a repeated key by its last value, and a value of no kind must be absent.
TEST_F(DefaultsSuiteTest, EveryStoredTextReadsAsItsDocument) {
    using Values = DefaultsSuite::Values;
    using Data = DefaultsSuite::Data;
    using List = std::vector<std::string>;
    // The unsigned number in the first text is 2^64 - 1, which reads as -1 in a signed 64-bit
    // value. An empty map means that no key may be reported, whether the values are of no kind or
    // the text as a whole is refused, as with a second object after the first or a byte that is
    // not UTF-8.
    const std::vector<std::pair<std::string, Values>> cases = {
        {R"({"b":true,"i":-3,"u":18446744073709551615,"f":2.5,"s":"\u00e9\n","l":["x","\/y"],"e":[],"d":{"data":"AAEC"}})",
         {{"b", true},
          {"i", std::int64_t(-3)},
          {"u", std::int64_t(-1)},
          {"f", 2.5},
          {"s", std::string("\xC3\xA9\n")},
          {"l", List{"x", "/y"}},
          {"e", List{}},
          {"d", Data{0, 1, 2}}}},
        // A repeated key counts by its last value, also when that one reads as no kind.
        {R"({"a":1,"a":"two","b":"one","b":null,"c":[1],"c":["x"]})",
         {{"a", std::string("two")}, {"c", List{"x"}}}},
        // Lists of texts only; data as the one member "data", its last value a text of the alphabet.
        {R"({"l1":["a",1],"l2":["a",["b"]],"l3":["a",{}],"l4":[null],"l5":["a",true]})", {}},
        {R"({"d1":{"data":"AA==","x":1},"d2":{},"d3":{"data":["AA=="]},"d4":{"data":null},"d5":{"data":{"data":"AA=="}}})",
         {}},
        {R"({"d1":{"data":5,"data":"AAE="},"d2":{"data":"AAE=","data":5},"d3":{"data":"AA*C"},"n":null,"o":{"k":[1,{"data":"AA"}]}})",
         {{"d1", Data{0, 1}}}},
        // Only an object holds settings.
        {R"(["a"])", {}},
        {R"("text")", {}},
        {"7", {}},
        {R"({"a":1} {})", {}},
        {"{\"a\":\"\xFF\"}", {}},
        {"", {}},
    };
    for (const auto& [text, expected] : cases) {
        writeFile(DefaultsSuite("texts").filePath(), text);
        // Comparing whole maps also catches a key that should have been absent. The snapshot is
        // held to the same result as the direct read.
        EXPECT_EQ(DefaultsSuite("texts").all(), expected) << text;
        EXPECT_EQ(DefaultsSuite("texts").snapshot().all(), expected) << text;
    }
}

TEST_F(DefaultsSuiteTest, DataIsHandedToItsReaderWhereverTheSuiteHoldsIt) {
    DefaultsSuite suite("handed");
    const DefaultsSuite::Data bytes{'[', 0, 255, ']'};
    ASSERT_TRUE(suite.set("blob", bytes));
    ASSERT_TRUE(suite.set("text", std::string("not data")));
    for (const DefaultsSuite& reading : {suite, suite.snapshot()}) {
        std::vector<std::string> handed;
        // The bytes are copied while the reader runs, so the check below does not depend on how
        // long the view stays valid.
        const auto reader = [&](std::string_view view) { handed.emplace_back(view); };
        EXPECT_TRUE(reading.readData("blob", reader));
        EXPECT_FALSE(reading.readData("text", reader));
        EXPECT_FALSE(reading.readData("absent", reader));
        // The explicit length keeps the zero byte, since a plain C string would end after "[". A
        // single entry also shows that the reader was not called for the text or the absent key.
        EXPECT_EQ(handed, std::vector<std::string>{std::string("[\0\xFF]", 4)});
    }
}

TEST_F(DefaultsSuiteTest, BoolReadingFollowsTheDefaultsRules) {
    DefaultsSuite suite("bools");
    // Numbers count as true when they are not zero, so 2 does; a word that is not recognised and a
    // missing key both read as false.
    suite.update([](DefaultsSuite::Values& values) {
        values["zero"] = std::int64_t(0);
        values["two"] = std::int64_t(2);
        values["yes"] = std::string("YES");
        values["one"] = std::string("1");
        values["word"] = std::string("maybe");
    });
    EXPECT_FALSE(suite.boolValue("zero"));
    EXPECT_TRUE(suite.boolValue("two"));
    EXPECT_TRUE(suite.boolValue("yes"));
    EXPECT_TRUE(suite.boolValue("one"));
    EXPECT_FALSE(suite.boolValue("word"));
    EXPECT_FALSE(suite.boolValue("absent"));
}

TEST_F(DefaultsSuiteTest, AnUnreadableFileIsSetAsideNotOverwritten) {
    std::vector<std::string> notices;
    DefaultsSuite suite("broken", [&](const std::string& line) { notices.push_back(line); });
    writeFile(suite.filePath(), "{ this is not json");
    // A broken file answers as an empty suite.
    EXPECT_FALSE(suite.contains("anything"));
    EXPECT_TRUE(notices.empty()) << "reading sets nothing aside";
    ASSERT_TRUE(suite.set("fresh", true));
    EXPECT_TRUE(suite.boolValue("fresh"));

    std::string aside;
    for (const auto& name : listFolder(path("home/.config/veltrip"))) {
        // The rest of the name after this prefix is not known here, so the folder is searched;
        // rfind with position 0 tests for a prefix.
        if (name.rfind("broken.json.unreadable-", 0) == 0) {
            aside = path("home/.config/veltrip/" + name);
            EXPECT_EQ(readFile(aside), "{ this is not json");
        }
    }
    ASSERT_FALSE(aside.empty());
    EXPECT_EQ(notices,
              std::vector<std::string>{"settings: " + suite.filePath() + " is unreadable, set aside as \"" +
                                       aside + "\"; starting from fresh settings"});
}

// A value no kind reads (a list holding a number, data that is not base64) would be dropped by the
// next write of any other key: it is kept, as its JSON text, beside its key, and said once.
TEST_F(DefaultsSuiteTest, AnUnreadableValueIsKeptBesideItsKey) {
    std::vector<std::string> notices;
    DefaultsSuite suite("values", [&](const std::string& line) { notices.push_back(line); });
    writeFile(suite.filePath(), R"({"list":["a",2],"bytes":{"data":"AA*C"},"good":true})");
    // Writing an unrelated key is enough to trigger the rescue of both damaged values.
    ASSERT_TRUE(suite.set("other", std::int64_t(1)));
    EXPECT_EQ(suite.string("list.unreadable"), R"(["a",2])");
    EXPECT_EQ(suite.string("bytes.unreadable"), R"({"data":"AA*C"})");
    EXPECT_TRUE(suite.boolValue("good"));
    // The notices follow key order, "bytes" before "list", although the file has them the other
    // way round.
    EXPECT_EQ(notices, (std::vector<std::string>{
                           "settings: the value of \"bytes\" in " + suite.filePath() +
                               " is unreadable, kept as \"bytes.unreadable\"",
                           "settings: the value of \"list\" in " + suite.filePath() +
                               " is unreadable, kept as \"list.unreadable\"",
                       }));
    // Kept once: later writes neither repeat it nor say it again.
    notices.clear();
    ASSERT_TRUE(suite.set("list", std::vector<std::string>{"fixed"}));
    // A good value under the original key does not replace or clear the kept text.
    EXPECT_EQ(suite.string("list.unreadable"), R"(["a",2])");
    EXPECT_EQ(suite.stringList("list"), std::vector<std::string>{"fixed"});
    EXPECT_TRUE(notices.empty());
}

TEST_F(DefaultsSuiteTest, ThreadsWritingDifferentKeysLoseNothing) {
    DefaultsSuite suite("threads");
    std::vector<std::thread> writers;
    for (int t = 0; t < 4; ++t) {
        writers.emplace_back([t] {
            // Each thread has its own object, so the writers have no suite object in common to
            // coordinate through. If two of them read the same content and each wrote it back with
            // its own key, one key would vanish and the total would fall short of 4 * 25 = 100.
            DefaultsSuite own("threads");
            for (int i = 0; i < 25; ++i)
                own.set("t" + std::to_string(t) + "-" + std::to_string(i), std::int64_t(i));
        });
    }
    for (auto& writer : writers)
        writer.join();
    EXPECT_EQ(suite.all().size(), 100u);
}

TEST_F(DefaultsSuiteTest, TwoProcessesWritingAtOnceLoseNothing) {
    // The helpers must write under this test's configuration folder, or the suite read at the end
    // would not see their keys.
    const std::map<std::string, std::string> environment = {{"XDG_CONFIG_HOME", path("home/.config")}};
    // runProcess returns with an exit code, so one helper is started from a second thread to let
    // the two overlap.
    std::thread other([&] {
        auto result =
            testing::runProcess({VELTRIP_TEST_HELPER, "write-keys", "shared", "b", "60"}, environment);
        EXPECT_EQ(result.exitCode, 0) << result.output;
    });
    auto result = testing::runProcess({VELTRIP_TEST_HELPER, "write-keys", "shared", "a", "60"}, environment);
    // The join has to come before the fatal assertion: that returns from the test at once, and
    // destroying a thread that is still joinable ends the program.
    other.join();
    ASSERT_EQ(result.exitCode, 0) << result.output;

    DefaultsSuite suite("shared");
    auto values = suite.all();
    // Two prefixes with 60 keys each make 120. The loop then checks that each key also kept its
    // own number.
    EXPECT_EQ(values.size(), 120u);
    for (int i = 0; i < 60; ++i) {
        EXPECT_EQ(suite.integer("a" + std::to_string(i)), i);
        EXPECT_EQ(suite.integer("b" + std::to_string(i)), i);
    }
}

} // namespace
} // namespace veltrip
