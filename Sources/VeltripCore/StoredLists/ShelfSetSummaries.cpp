#include "VeltripCore/StoredLists/ShelfSets.h"

#include "VeltripCore/Destinations/Favorites.h"
#include "VeltripCore/Foundation/Text.h"
#include "VeltripPlatform/JsonText.h"

#include <algorithm>
#include <bit>
#include <cstdint>
#include <cstring>
#include <deque>
#include <optional>
#include <string_view>
#include <unordered_set>

namespace veltrip::ShelfSets {

namespace {

// One stored set as the text gives it, every text a view into it. A member given more than once
// counts by its last value, as in the decoded document; a member of the wrong kind leaves its field
// unset, which spoils the whole list as decoding would.
struct StoredSet {
    std::optional<std::string_view> id;
    std::optional<std::string_view> name;
    std::optional<std::vector<std::string_view>> paths;
    bool createdAt = false;
    bool updatedAt = false;

    bool complete() const { return id && name && paths && createdAt && updatedAt; }
};

// A hash of a path read eight bytes at a time, the last eight (overlapping the word before) for its
// end. Equal paths hash alike, which is all the count below relies on: paths of one hash are still
// compared whole.
std::size_t pathHash(std::string_view path) {
    constexpr std::uint64_t odd = 0x9E3779B97F4A7C15ull;
    const auto word = [&](std::size_t at) {
        std::uint64_t bytes = 0;
        std::memcpy(&bytes, path.data() + at, 8);
        return bytes;
    };
    std::uint64_t hash = path.size() * odd;
    if (path.size() < 8) {
        for (const char c : path)
            hash = (std::rotl(hash, 5) ^ static_cast<unsigned char>(c)) * odd;
    } else {
        for (std::size_t i = 0; i + 8 < path.size(); i += 8)
            hash = (std::rotl(hash, 5) ^ word(i)) * odd;
        hash = (std::rotl(hash, 5) ^ word(path.size() - 8)) * odd;
    }
    return std::size_t(hash ^ (hash >> 29));
}

// How many distinct paths the set holds once each is cleaned as `normalizePaths` cleans it. Most
// stored paths are clean already and are counted as they stand, without a copy. Repeats are found by
// each path's hash, so long paths sharing their folders are not compared byte by byte.
std::size_t distinctPathCount(const std::vector<std::string_view>& paths) {
    std::vector<std::pair<std::size_t, std::string_view>> cleaned;
    cleaned.reserve(paths.size());
    std::deque<std::string> cleanedCopies;
    const auto isPlainVisible = [](char c) { return c > ' ' && c < '\x7F'; };
    for (std::string_view path : paths) {
        if (path.empty() || !isPlainVisible(path.front()) || !isPlainVisible(path.back())) {
            path = cleanedCopies.emplace_back(Favorites::normalizePath(path));
        } else {
            while (path.size() > 1 && path.back() == '/')
                path.remove_suffix(1);
        }
        if (!path.empty())
            cleaned.emplace_back(pathHash(path), path);
    }
    std::sort(cleaned.begin(), cleaned.end());
    return std::size_t(std::unique(cleaned.begin(), cleaned.end()) - cleaned.begin());
}

// The summaries `normalize` would leave of the stored sets: none at all when one set is incomplete,
// as the whole list then does not decode.
std::vector<Summary> summarize(const std::vector<StoredSet>& sets) {
    std::vector<Summary> result;
    for (const auto& stored : sets) {
        if (!stored.complete())
            return {};
    }
    std::unordered_set<std::string_view> takenIDs;
    for (const auto& stored : sets) {
        // Kept as `normalize` keeps a set: a name and a path once cleaned, and an id not taken before.
        Summary summary{std::string(*stored.id), Text::trimmed(*stored.name),
                        distinctPathCount(*stored.paths)};
        if (summary.name.empty() || summary.pathCount == 0 || !takenIDs.insert(*stored.id).second)
            continue;
        result.push_back(std::move(summary));
    }
    return result;
}

// Takes the stored array of sets from the reader's events and sums it up as it ends: only an array
// of objects is read on; anything else stops the reading, and the list then reads as unreadable.
class StoredSetsReader final : public JsonEvents {
public:
    // Made when the list ends, while the texts they view are still there.
    std::vector<Summary> summaries;

    bool scalar(const JsonScalar& value) override {
        if (depth_ < 2)
            return false;
        if (depth_ == 2)
            valueOfMember(isNumber(value) ? Value::number : Value::other);
        else if (inPaths())
            sets_.back().paths.reset();
        return true;
    }
    bool string(std::string_view text) override {
        if (depth_ < 2)
            return false;
        if (depth_ == 2)
            valueOfMember(Value::text, text);
        else if (inPaths() && sets_.back().paths)
            sets_.back().paths->push_back(text);
        return true;
    }
    bool key(std::string_view text) override {
        if (depth_ == 2)
            member_ = memberNamed(text);
        return true;
    }
    bool startObject() override {
        if (depth_ == 0)
            return false;
        if (depth_ == 1)
            sets_.emplace_back();
        else
            openValue();
        ++depth_;
        return true;
    }
    bool endObject() override {
        --depth_;
        return true;
    }
    bool startArray() override {
        if (depth_ == 1)
            return false;
        if (depth_ == 2 && member_ == Member::paths) {
            sets_.back().paths.emplace();
            pathsOpen_ = true;
        } else if (depth_ >= 2) {
            openValue();
        }
        ++depth_;
        return true;
    }
    bool endArray() override {
        --depth_;
        if (depth_ == 2)
            pathsOpen_ = false;
        if (depth_ == 0)
            summaries = summarize(sets_);
        return true;
    }

private:
    enum class Member { id, name, paths, createdAt, updatedAt, other };
    enum class Value { text, number, other };

    static Member memberNamed(std::string_view name) {
        if (name == "id")
            return Member::id;
        if (name == "name")
            return Member::name;
        if (name == "paths")
            return Member::paths;
        if (name == "createdAt")
            return Member::createdAt;
        if (name == "updatedAt")
            return Member::updatedAt;
        return Member::other;
    }

    bool inPaths() const { return pathsOpen_ && depth_ == 3; }

    // A member's value that is an object or an array (other than the paths' own array).
    void openValue() {
        if (depth_ == 2)
            valueOfMember(Value::other);
        else if (inPaths())
            sets_.back().paths.reset();
    }

    void valueOfMember(Value value, std::string_view text = {}) {
        StoredSet& set = sets_.back();
        const auto textOrNone = value == Value::text ? std::optional(text) : std::nullopt;
        switch (member_) {
        case Member::id:
            set.id = textOrNone;
            break;
        case Member::name:
            set.name = textOrNone;
            break;
        case Member::paths:
            set.paths.reset();
            break;
        case Member::createdAt:
            set.createdAt = value == Value::number;
            break;
        case Member::updatedAt:
            set.updatedAt = value == Value::number;
            break;
        case Member::other:
            break;
        }
    }

    std::vector<StoredSet> sets_;
    int depth_ = 0; // 1: in the list, 2: in a set, 3 and more: in one of its members' values
    Member member_ = Member::other;
    bool pathsOpen_ = false;
};

} // namespace

std::vector<Summary> summaries(const std::vector<ShelfSet>& sets) {
    std::vector<Summary> result;
    result.reserve(sets.size());
    for (const auto& set : sets)
        result.push_back({set.id, set.name, set.paths.size()});
    return result;
}

std::vector<Summary> summariesFromJSONData(std::string_view bytes) {
    StoredSetsReader reader;
    return JsonText::read(bytes, reader) ? std::move(reader.summaries) : std::vector<Summary>{};
}

std::vector<Summary> loadSummaries(const std::optional<DefaultsSuite>& suite) {
    std::vector<Summary> result;
    if (suite)
        suite->readData(defaultsKey, [&](std::string_view bytes) { result = summariesFromJSONData(bytes); });
    return result;
}

} // namespace veltrip::ShelfSets
