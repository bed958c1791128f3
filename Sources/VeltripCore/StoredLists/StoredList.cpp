/*
 * Reads and replaces the bytes of one list in the app-group defaults suite. encode makes the text
 * of a list, and write stores it after testing the value already there with the caller's readable.
 * Failure comes back as a value: none from read and encode, a reason from write.
 */
#include "VeltripCore/StoredLists/StoredList.h"

#include "VeltripCore/Channel/Preferences.h"
#include "VeltripCore/Channel/VTLog.h"

#include <fmt/format.h>

#include <cerrno>
#include <cstring>

namespace veltrip::StoredList {

std::optional<std::string> read(const std::string& key) {
    return read(Preferences::appGroupSuite(), key);
}

std::optional<std::string> read(const std::optional<DefaultsSuite>& suite, const std::string& key) {
    if (!suite)
        return std::nullopt;
    auto bytes = suite->data(key);
    if (!bytes)
        return std::nullopt;
    return std::string(bytes->begin(), bytes->end());
}

std::optional<std::string> encode(const nlohmann::ordered_json& list) {
    try {
        // dump throws on text that is not valid UTF-8, and the catch below turns that into none.
        return list.dump();
    } catch (const nlohmann::json::exception&) {
        return std::nullopt;
    }
}

std::string unreadableKey(const std::string& key) {
    return key + ".unreadable";
}

WriteResult write(const std::string& key, const std::string& bytes,
                  const std::function<bool(std::string_view)>& readable) {
    auto suite = Preferences::appGroupSuite();
    if (!suite)
        return {false, "the app-group defaults are unavailable"};
    bool keptAside = false;
    // The check and the replacement happen under one lock, so nothing written in between is lost.
    const bool stored = suite->update([&](DefaultsSuite::Values& values) {
        // Reset inside the function, so the flag tells only of the values this run was given.
        keptAside = false;
        auto existing = values.find(key);
        if (existing != values.end()) {
            // Null when the value is of another kind than data; it then counts as unreadable
            // without readable being called.
            const auto* data = std::get_if<DefaultsSuite::Data>(&existing->second);
            const bool isReadable =
                data != nullptr &&
                readable(std::string_view(reinterpret_cast<const char*>(data->data()), data->size()));
            if (!isReadable) {
                keptAside = true;
                values[unreadableKey(key)] = existing->second;
            }
        }
        values[key] = DefaultsSuite::Data(bytes.begin(), bytes.end());
    });
    // errno is read straight after the failed update, before another call can change it.
    if (!stored)
        return {false, fmt::format("the defaults file could not be written ({})", std::strerror(errno))};
    if (keptAside)
        VTLog::write(fmt::format("stored list: {} could not be read, kept it under {} before saving", key,
                                 unreadableKey(key)));
    return {true, {}};
}

} // namespace veltrip::StoredList
