/*
 * Reads and edits one entry of a settings text line by line, with no parsed model kept. Reader and
 * editor each carry a flag for whether the current line lies in the wanted group, and both
 * recognise lines through the same two helpers, so an entry that can be read is also one that gets
 * rewritten. Only text goes in and out; loading and storing it is left to the caller.
 */
#include "VeltripCore/SetupHealth/KdeConfigText.h"

#include "VeltripCore/Foundation/Text.h"

#include "VeltripPlatform/AsciiCase.h"

#include <vector>

namespace veltrip::KdeConfigText {

namespace {

using Text::blanksTrimmed;
using Text::lines;

// The group a "[…]" line opens; none for any other line.
std::optional<std::string_view> groupOf(std::string_view line) {
    const auto trimmed = blanksTrimmed(line);
    // The size is tested first because front() and back() need a non-empty view. Only the outer
    // brackets come off, so "[A][B]" opens the group "A][B".
    if (trimmed.size() < 2 || trimmed.front() != '[' || trimmed.back() != ']')
        return std::nullopt;
    return trimmed.substr(1, trimmed.size() - 2);
}

// The value of a "key=value" line for `key`; none for a line of another key, a comment or a blank.
std::optional<std::string_view> entryValue(std::string_view line, std::string_view key) {
    const auto trimmed = blanksTrimmed(line);
    if (trimmed.empty() || trimmed.front() == '#')
        return std::nullopt;
    const auto equals = trimmed.find('=');
    // The first "=" splits the line, so "Key=a=b" gives "a=b" for "Key".
    if (equals == std::string_view::npos || blanksTrimmed(trimmed.substr(0, equals)) != key)
        return std::nullopt;
    return blanksTrimmed(trimmed.substr(equals + 1));
}

} // namespace

std::optional<std::string> value(std::string_view text, std::string_view group, std::string_view key) {
    std::optional<std::string> found;
    bool inGroup = false;
    for (const auto line : lines(text)) {
        if (const auto opened = groupOf(line)) {
            inGroup = *opened == group;
            continue;
        }
        // The search goes on after a match, so that a later entry, even in a repeated block,
        // replaces an earlier one.
        if (inGroup)
            if (const auto entry = entryValue(line, key))
                found = std::string(*entry);
    }
    return found;
}

std::optional<bool> boolValue(std::string_view text, std::string_view group, std::string_view key) {
    const auto read = value(text, group, key);
    if (!read)
        return std::nullopt;
    const std::string word = AsciiCase::lowered(*read);
    if (word == "true" || word == "on" || word == "yes" || word == "1")
        return true;
    if (word == "false" || word == "off" || word == "no" || word == "0")
        return false;
    return std::nullopt;
}

std::string withValue(std::string_view text, std::string_view group, std::string_view key,
                      std::string_view newValue) {
    const std::string entry = std::string(key) + "=" + std::string(newValue);
    const auto all = lines(text);
    std::vector<std::string> out;
    bool inGroup = false;
    bool rewritten = false;
    // Where the entry goes when the group has none: after the last entry of its first block.
    std::optional<std::size_t> insertAt;
    // Set once another group line ends the first block; later blocks of the group then leave
    // `insertAt` alone.
    bool firstBlockDone = false;
    for (const auto line : all) {
        if (const auto opened = groupOf(line)) {
            if (inGroup)
                firstBlockDone = true;
            inGroup = *opened == group;
            out.emplace_back(line);
            if (inGroup && !firstBlockDone)
                insertAt = out.size();
            continue;
        }
        if (inGroup && entryValue(line, key)) {
            // Later duplicates are replaced too: one left as it was would win when read.
            out.push_back(entry);
            rewritten = true;
            continue;
        }
        out.emplace_back(line);
        // Blank lines don't move the place. With "[A]", "x=1", "", "[B]" it stays 2, so a new
        // "y=2" lands right after "x=1", ahead of the blank line.
        if (inGroup && !firstBlockDone && !blanksTrimmed(line).empty())
            insertAt = out.size();
    }
    if (!rewritten) {
        if (insertAt) {
            out.insert(out.begin() + static_cast<std::ptrdiff_t>(*insertAt), entry);
        } else {
            if (!out.empty() && !blanksTrimmed(out.back()).empty())
                out.emplace_back();
            out.push_back("[" + std::string(group) + "]");
            out.push_back(entry);
        }
    }
    // The last line gets a line feed too, even where `text` ended without one.
    std::string result;
    for (const auto& line : out) {
        result += line;
        result += '\n';
    }
    return result;
}

} // namespace veltrip::KdeConfigText
