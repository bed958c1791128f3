/*
 * Makes file names that hold 16 lowercase hexadecimal digits and, on a thread with a job tag, that
 * tag. JobTag objects keep the thread's tag in a thread-local variable, make reads it there, and
 * isMade checks a name against the form make produces.
 */
#include "VeltripPlatform/TemporaryNames.h"

#include "VeltripPlatform/RandomBytes.h"

#include <fmt/format.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstring>
#include <ctime>
#include <unistd.h>

namespace veltrip::TemporaryNames {

namespace {

thread_local std::optional<std::string> currentJobTag;

} // namespace

// Parks the previous tag in outer_ for the destructor to put back, so tags on a thread must end in
// the reverse order of their creation.
JobTag::JobTag(std::string tag) : outer_(std::move(currentJobTag)) {
    currentJobTag = std::move(tag);
}

JobTag::~JobTag() {
    currentJobTag = std::move(outer_);
}

std::optional<std::string> currentTag() {
    return currentJobTag;
}

std::string make(std::string_view prefix, std::string_view suffix) {
    std::uint64_t random = 0;
    std::array<std::uint8_t, sizeof random> bytes{};
    if (RandomBytes::fill(bytes))
        std::memcpy(&random, bytes.data(), sizeof random);
    else
        random = std::uint64_t(::getpid()) << 32 ^ std::uint64_t(::time(nullptr));
    const std::string start = currentJobTag ? taggedPrefix(prefix, *currentJobTag) : std::string(prefix);
    return fmt::format("{}{:016x}{}", start, random, suffix);
}

std::string taggedPrefix(std::string_view prefix, std::string_view tag) {
    return fmt::format("{}{}-", prefix, tag);
}

bool isMade(std::string_view name, std::string_view tagged, std::string_view suffix) {
    constexpr std::size_t digits = 16;
    // The length test comes first, so the digits taken below are in range and prefix and suffix
    // cannot overlap.
    if (name.size() != tagged.size() + digits + suffix.size() || !name.starts_with(tagged) ||
        !name.ends_with(suffix))
        return false;
    const auto random = name.substr(tagged.size(), digits);
    return std::all_of(random.begin(), random.end(),
                       [](char c) { return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'); });
}

} // namespace veltrip::TemporaryNames
