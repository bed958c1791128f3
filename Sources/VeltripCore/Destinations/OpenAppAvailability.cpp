/*
 * Carries the open-in flags between their struct and a JSON object, and answers whether a given
 * kind is offered. Writing and reading use the same three keys.
 */
#include "VeltripCore/Destinations/OpenAppAvailability.h"

#include "VeltripCore/Foundation/JsonCoding.h"

namespace veltrip {

bool OpenAppAvailability::contains(OpenAppKind kind) const {
    switch (kind) {
    case OpenAppKind::terminal:
        return terminal;
    case OpenAppKind::iterm:
        return iterm;
    case OpenAppKind::editor:
        return editor;
    }
    return false;
}

std::string OpenAppAvailability::jsonData() const {
    // The ordered type keeps insertion order; the plain json type would sort the keys and put
    // editor first.
    nlohmann::ordered_json object;
    object["terminal"] = terminal;
    object["iterm"] = iterm;
    object["editor"] = editor;
    return object.dump();
}

std::optional<OpenAppAvailability> OpenAppAvailability::fromJSONData(std::string_view bytes) {
    return JsonCoding::decode(bytes, [](const JsonCoding::json& object) {
        auto flag = [&](const char* key) {
            const auto& value = JsonCoding::required(object, key);
            // Numbers and strings are not converted: {"terminal":1} is refused rather than read as
            // true.
            if (!value.is_boolean())
                throw JsonCoding::DecodeError(std::string(key) + " is not a Boolean");
            return value.get<bool>();
        };
        return OpenAppAvailability{flag("terminal"), flag("iterm"), flag("editor")};
    });
}

} // namespace veltrip
