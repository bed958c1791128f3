#pragma once

#include "VeltripCore/Foundation/Date.h"
#include "VeltripCore/Foundation/JsonCoding.h"
#include "VeltripCore/StoredLists/StoredList.h"

#include <algorithm>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_set>
#include <vector>

// What the stored lists of named records (Shelf sets, rename presets, sync presets) do alike. A record
// has an `id`, a `name` (trimmed by its constructor), a `createdAt` and an `updatedAt`, and what it
// holds besides; each list says how to clean one record and how to write and read its own fields.
namespace veltrip::NamedRecords {

// Names compare without regard to letter case.
bool sameNameIgnoringCase(std::string_view a, std::string_view b);

// Every record rebuilt by `clean` (its constructor again), in order, without the ones `keep` rejects
// and without a later record whose id an earlier one already holds. A dropped record claims no id.
template <class Record, class Clean, class Keep>
std::vector<Record> normalized(const std::vector<Record>& records, Clean&& clean, Keep&& keep) {
    std::vector<Record> result;
    std::unordered_set<std::string> takenIDs;
    for (const auto& stored : records) {
        Record cleaned = clean(stored);
        if (!keep(cleaned) || takenIDs.count(cleaned.id) > 0)
            continue;
        takenIDs.insert(cleaned.id);
        result.push_back(std::move(cleaned));
    }
    return result;
}

template <class Record>
std::optional<Record> find(std::string_view id, const std::vector<Record>& normalizedRecords) {
    for (const auto& candidate : normalizedRecords) {
        if (candidate.id == id)
            return candidate;
    }
    return std::nullopt;
}

// Saves new contents under a trimmed, non-empty name: a record of that name takes them and keeps its
// id, its creation date and the letter case it was first saved with; otherwise a new record is added.
// `make(id, name, createdAt, updatedAt)` builds a record holding the new contents.
template <class Record, class Make>
std::vector<Record> saving(const std::string& trimmedName, std::vector<Record> normalizedRecords, Date now,
                           const std::function<std::string()>& newID, Make&& make) {
    auto existing =
        std::find_if(normalizedRecords.begin(), normalizedRecords.end(), [&](const Record& candidate) {
            return sameNameIgnoringCase(candidate.name, trimmedName);
        });
    if (existing != normalizedRecords.end()) {
        *existing = make(existing->id, existing->name, existing->createdAt, now);
        return normalizedRecords;
    }
    normalizedRecords.push_back(make(newID(), trimmedName, now, now));
    return normalizedRecords;
}

// Gives the record `id` a new trimmed name, unless the name is empty or another record has it.
template <class Record>
std::vector<Record> renaming(std::string_view id, const std::string& trimmedName,
                             std::vector<Record> normalizedRecords, Date now) {
    if (trimmedName.empty())
        return normalizedRecords;
    const bool nameTaken =
        std::any_of(normalizedRecords.begin(), normalizedRecords.end(), [&](const Record& other) {
            return other.id != id && sameNameIgnoringCase(other.name, trimmedName);
        });
    if (nameTaken)
        return normalizedRecords;
    for (auto& candidate : normalizedRecords) {
        if (candidate.id == id) {
            candidate.name = trimmedName;
            candidate.updatedAt = now;
        }
    }
    return normalizedRecords;
}

template <class Record>
std::vector<Record> removing(std::string_view id, std::vector<Record> normalizedRecords) {
    std::erase_if(normalizedRecords, [&](const Record& candidate) { return candidate.id == id; });
    return normalizedRecords;
}

// The stored JSON form: an array of objects with "id", "name", the members `writeFields(record,
// object)` adds, then "createdAt" and "updatedAt"; none when a text in it is not valid UTF-8.
template <class Record, class WriteFields>
std::optional<std::string> jsonData(const std::vector<Record>& records, WriteFields&& writeFields) {
    nlohmann::ordered_json array = nlohmann::ordered_json::array();
    for (const auto& record : records) {
        nlohmann::ordered_json object;
        object["id"] = record.id;
        object["name"] = record.name;
        writeFields(record, object);
        object["createdAt"] = record.createdAt.secondsSince2001;
        object["updatedAt"] = record.updatedAt.secondsSince2001;
        array.push_back(std::move(object));
    }
    return StoredList::encode(array);
}

// Reads that form back; `readFields(object, record)` reads the record's own members. Any bad element
// spoils the whole list.
template <class Record, class ReadFields>
std::optional<std::vector<Record>> fromJSONData(std::string_view bytes, ReadFields&& readFields) {
    using namespace JsonCoding;
    return StoredList::decode<Record>(bytes, [&](const json& object) {
        Record record;
        record.id = requiredValue<std::string>(object, "id");
        record.name = requiredValue<std::string>(object, "name");
        readFields(object, record);
        record.createdAt = requiredDate(object, "createdAt");
        record.updatedAt = requiredDate(object, "updatedAt");
        return record;
    });
}

// The list under `key`, cleaned; empty when the suite is unavailable or the list does not read.
template <class Record>
std::vector<Record> load(const std::optional<DefaultsSuite>& suite, const std::string& key,
                         std::optional<std::vector<Record>> (*decode)(std::string_view),
                         std::vector<Record> (*normalize)(const std::vector<Record>&)) {
    const auto bytes = StoredList::read(suite, key);
    if (!bytes)
        return {};
    const auto records = decode(*bytes);
    return records ? normalize(*records) : std::vector<Record>{};
}

// Stores the cleaned list under `key`; a stored value that does not read is kept aside first.
template <class Record>
StoredList::WriteResult save(const std::string& key, const std::vector<Record>& records,
                             std::optional<std::string> (*encode)(const std::vector<Record>&),
                             std::optional<std::vector<Record>> (*decode)(std::string_view),
                             std::vector<Record> (*normalize)(const std::vector<Record>&),
                             const std::string& unencodable) {
    const auto bytes = encode(normalize(records));
    if (!bytes)
        return {false, unencodable};
    return StoredList::write(key, *bytes,
                             [decode](std::string_view stored) { return decode(stored).has_value(); });
}

} // namespace veltrip::NamedRecords
