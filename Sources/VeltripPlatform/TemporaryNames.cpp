#include "VeltripPlatform/TemporaryNames.h"

#include "VeltripPlatform/RandomBytes.h"

#include <fmt/format.h>

#include <array>
#include <cstdint>
#include <cstring>
#include <ctime>
#include <unistd.h>

namespace veltrip::TemporaryNames {

namespace {

thread_local std::optional<std::string> currentJobTag;

} // namespace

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

} // namespace veltrip::TemporaryNames
