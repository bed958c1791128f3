/*
 * Keeps one move or copy as a JSON object under a single key of the app-group suite. Recording
 * cleans the destination and label, encodes them and replaces the stored value; loading decodes
 * the value and hands it back without cleaning it again. Failures come out as none or false.
 */
#include "VeltripCore/Destinations/LastTransfer.h"

#include "VeltripCore/Channel/Preferences.h"
#include "VeltripCore/Destinations/Favorites.h"
#include "VeltripCore/Foundation/JsonCoding.h"
#include "VeltripCore/Foundation/Text.h"

namespace veltrip::LastTransfer {

namespace {

using JsonCoding::json;

// Writes the kind as its text, so the stored form doesn't depend on the enum's numbers. The three
// keys must match those read in decode.
std::optional<DefaultsSuite::Data> encode(const Record& record) {
    const json object = {
        {"kind", toString(record.kind)},
        {"destination", record.destination},
        {"label", record.label},
    };
    // dump throws when a string is not valid UTF-8, which a file path on Linux can be. Such a
    // record becomes none here, and save then removes the stored one.
    try {
        const std::string text = object.dump();
        return DefaultsSuite::Data(text.begin(), text.end());
    } catch (const json::exception&) {
        return std::nullopt;
    }
}

std::optional<Record> decode(const DefaultsSuite::Data& bytes) {
    return JsonCoding::decode(std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()),
                              [](const json& object) {
                                  // Fills the fields directly rather than through make, so the
                                  // record compares equal to the one that was saved.
                                  return Record{
                                      JsonCoding::requiredEnum<Kind>(object, "kind"),
                                      JsonCoding::requiredValue<std::string>(object, "destination"),
                                      JsonCoding::requiredValue<std::string>(object, "label"),
                                  };
                              });
}

} // namespace

VTCommand::Verb fileOpVerb(Kind kind) {
    return kind == Kind::move ? VTCommand::Verb::moveToFavorite : VTCommand::Verb::copyToFavorite;
}

Record Record::make(Kind kind, std::string_view destination, std::string_view label) {
    return {kind, Favorites::normalizePath(destination), Text::trimmed(label)};
}

// The blank test runs on the normalised path, and the default label is derived from that same
// path. A label of only spaces trims to empty and so gets the default too.
std::optional<Record> makeRecord(FileOpKind kind, std::string_view destination,
                                 const std::optional<std::string>& label) {
    const std::string normalized = Favorites::normalizePath(destination);
    if (normalized.empty())
        return std::nullopt;
    std::string shown = label ? Text::trimmed(*label) : std::string();
    if (shown.empty())
        shown = Favorites::defaultLabel(normalized);
    return Record::make(kind, normalized, shown);
}

std::string menuTitle(const Record& record) {
    const char* verb = record.kind == Kind::copy ? "Copy to" : "Move to";
    return std::string(verb) + " \u201C" + record.label + "\u201D Again";
}

std::optional<Record> load() {
    return load(Preferences::appGroupSuite());
}

std::optional<Record> load(const std::optional<DefaultsSuite>& suite) {
    if (!suite)
        return std::nullopt;
    auto bytes = suite->data(defaultsKey);
    if (!bytes)
        return std::nullopt;
    auto stored = decode(*bytes);
    // A record without a destination has nowhere to send files, so it counts as no record.
    if (!stored || stored->destination.empty())
        return std::nullopt;
    return stored;
}

bool save(const std::optional<Record>& record) {
    auto suite = Preferences::appGroupSuite();
    const auto encoded = record ? encode(*record) : std::nullopt;
    if (!suite)
        return false;
    try {
        if (encoded)
            return suite->set(defaultsKey, *encoded);
        // A record that cannot be stored must not leave an older one to be repeated in its place.
        return suite->remove(defaultsKey) && !record;
    } catch (const std::exception&) {
        return false;
    }
}

// The test of made must come before save, since passing none to save would remove the stored
// record.
bool record(FileOpKind kind, std::string_view destination, const std::optional<std::string>& label) {
    auto made = makeRecord(kind, destination, label);
    return made && save(made);
}

} // namespace veltrip::LastTransfer
