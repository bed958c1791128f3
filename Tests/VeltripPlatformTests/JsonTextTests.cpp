#include "VeltripPlatform/JsonText.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace veltrip {
namespace {

using nlohmann::json;

// What the strict reader of the library the project writes with says about a text.
std::optional<json> strictReading(const std::string& text) {
    json document = json::parse(text, nullptr, false);
    if (document.is_discarded())
        return std::nullopt;
    return document;
}

TEST(JsonText, TakesAndRefusesExactlyWhatTheStrictReaderDoes) {
    const std::vector<std::string> texts = {
        "{}",
        "[]",
        " \t\r\n[1] \n",
        "\"\"",
        "0",
        "true",
        "null",
        R"({"a":1,"b":-2,"c":1.5,"d":"x","e":null,"f":true,"g":[1,[2,{"h":[]}]]})",
        R"({"a":1,"a":2})",                    // a repeated key keeps its last value
        R"(["\u00e9\ud83d\ude00\n\t\"\\\/"])", // escapes, a surrogate pair
        "[\"caf\xC3\xA9 \xF0\x9F\x98\x80\"]",  // raw UTF-8
        "[1e400]",
        "[-1e400]", // overflow
        "\xEF\xBB\xBF[1]",
        "[\"\xEF\xBB\xBF\"]",
        " \xEF\xBB\xBF[1]", // a byte order mark counts only in front
        "",
        " ",
        "[1,]",
        R"({"a":})",
        "[1] x",
        "{\"a\" 1}",
        "[01]",
        "[1.]",
        "[.5]",
        "nan",
        "[Infinity]",
        "// note\n{}",
        "'a'",
        "[\"a\x01\"]", // control character inside a string
        R"(["\ud800"])",
        R"(["\udc00"])",
        R"(["\ud800\u0041"])",
        R"(["\x"])",
        std::string("[\0]", 3),
        std::string("[]\0", 3), // a zero byte ends the text
        "[\"\xFF\"]",
        "[\"\xC0\xAF\"]",
        "[\"\xED\xA0\x80\"]",
        "[\"\xF4\x90\x80\x80\"]",
        "[\"\xC3\"]",
    };
    for (const auto& text : texts) {
        const auto expected = strictReading(text);
        const auto parsed = JsonText::parse(text);
        ASSERT_EQ(parsed.has_value(), expected.has_value()) << text;
        if (expected) {
            EXPECT_EQ(parsed->dump(), expected->dump()) << text;
        }
    }
}

TEST(JsonText, NumbersKeepTheirKind) {
    const std::string text = "[1,-2,1.5,4294967296,18446744073709551615,-9223372036854775808,"
                             "18446744073709551616,0,-0,1e2]";
    const auto parsed = JsonText::parse(text);
    const auto expected = strictReading(text);
    ASSERT_TRUE(parsed && expected);
    ASSERT_EQ(parsed->size(), expected->size());
    for (std::size_t i = 0; i < expected->size(); ++i) {
        EXPECT_EQ((*parsed)[i].type(), (*expected)[i].type()) << i;
        EXPECT_EQ((*parsed)[i], (*expected)[i]) << i;
    }
}

TEST(JsonText, DeepNestingIsReadWithoutRecursion) {
    const std::string text = std::string(100000, '[') + std::string(100000, ']');
    const auto parsed = JsonText::parse(text);
    ASSERT_TRUE(parsed);
    EXPECT_TRUE(parsed->is_array());
}

// A long list under a top-level key is handed over one element at a time and not kept; the rest of
// the document comes back as the strict reader reads it, that list empty.
TEST(JsonText, AListIsHandedOverElementByElement) {
    const std::string text =
        R"({"a":[1,2],"items":[{"x":"\u00e9","y":[1,{"z":null}]},7,"s",[],{}],"b":{"items":[9]}})";
    std::vector<nlohmann::json> elements;
    const auto rest = JsonText::parseWithList(std::string(text), "items", [&](nlohmann::json&& element) {
        elements.push_back(std::move(element));
        return true;
    });
    ASSERT_TRUE(rest);
    auto expected = strictReading(text);
    ASSERT_TRUE(expected);
    const auto expectedElements = (*expected)["items"];
    (*expected)["items"] = nlohmann::json::array();
    EXPECT_EQ(rest->dump(), expected->dump());
    ASSERT_EQ(elements.size(), expectedElements.size());
    for (std::size_t i = 0; i < elements.size(); ++i)
        EXPECT_EQ(elements[i].dump(), expectedElements[i].dump()) << i;

    int seen = 0;
    EXPECT_FALSE(JsonText::parseWithList(std::string(text), "items", [&](nlohmann::json&&) {
        return ++seen < 2;
    })) << "a reader that stops the reading fails it";
    EXPECT_EQ(seen, 2);
    EXPECT_FALSE(
        JsonText::parseWithList(R"({"items":[1,2})", "items", [](nlohmann::json&&) { return true; }));
    EXPECT_FALSE(
        JsonText::parseWithList("\xEF\xBB\xBF[\"\xff\"]", "items", [](nlohmann::json&&) { return true; }));
    const auto withMark = JsonText::parseWithList("\xEF\xBB\xBF{\"items\":[1]}", "items",
                                                  [](nlohmann::json&&) { return true; });
    ASSERT_TRUE(withMark);
    EXPECT_EQ(withMark->dump(), R"({"items":[]})");
}

} // namespace
} // namespace veltrip
