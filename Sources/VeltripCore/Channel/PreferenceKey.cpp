/*
 * Converts the stored values of a defaults suite to typed settings and back, with a separate
 * specialisation for each type and direction. A read looks up the key's name, decodes what it
 * finds and returns `absent` when nothing is stored. What a value of the wrong kind reads as
 * differs by type, so callers cannot count on `absent` for it.
 */
#include "VeltripCore/Channel/PreferenceKey.h"

namespace veltrip {

template <> bool PreferenceKey<bool>::read(const DefaultsSuite& suite) const {
    // One reading of the file answers both questions.
    const DefaultsSuite once = suite.isSnapshot() ? suite : suite.snapshot();
    return once.contains(name) ? once.boolValue(name) : absent;
}

template <> void PreferenceKey<bool>::write(DefaultsSuite& suite, const bool& value) const {
    suite.set(name, value);
}

template <>
std::optional<double> PreferenceKey<std::optional<double>>::read(const DefaultsSuite& suite) const {
    const auto value = suite.value(name);
    if (!value)
        return absent;
    if (const auto* d = std::get_if<double>(&*value))
        return *d;
    if (const auto* i = std::get_if<std::int64_t>(&*value))
        return static_cast<double>(*i);
    // Not `absent`, since the key does hold something: a text under the Shelf's X key and 40 under
    // its Y key give the point (0, 40).
    return 0.0;
}

template <>
std::optional<std::string> PreferenceKey<std::optional<std::string>>::read(const DefaultsSuite& suite) const {
    if (auto text = suite.string(name))
        return text;
    return absent;
}

template <>
ShelfDockGeometry::Position
PreferenceKey<ShelfDockGeometry::Position>::read(const DefaultsSuite& suite) const {
    const auto text = suite.string(name);
    // Missing text and unknown text both end as an empty optional, so one fallback serves both.
    const auto position = text ? fromString<ShelfDockGeometry::Position>(*text) : std::nullopt;
    return position.value_or(absent);
}

template <>
void PreferenceKey<ShelfDockGeometry::Position>::write(DefaultsSuite& suite,
                                                       const ShelfDockGeometry::Position& value) const {
    suite.set(name, std::string(toString(value)));
}

template <>
std::optional<OpenAppAvailability>
PreferenceKey<std::optional<OpenAppAvailability>>::read(const DefaultsSuite& suite) const {
    const auto bytes = suite.data(name);
    if (!bytes)
        return absent;
    return OpenAppAvailability::fromJSONData(
        std::string_view(reinterpret_cast<const char*>(bytes->data()), bytes->size()));
}

template <>
void PreferenceKey<std::optional<OpenAppAvailability>>::write(
    DefaultsSuite& suite, const std::optional<OpenAppAvailability>& value) const {
    // With the key gone, the next read takes its missing-key branch and has nothing to decode.
    if (!value) {
        remove(suite);
        return;
    }
    const std::string json = value->jsonData();
    suite.set(name, DefaultsSuite::Data(json.begin(), json.end()));
}

} // namespace veltrip
