#pragma once

#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace veltrip::FinderTags {

// What to do to each file's tags.
struct Operation {
    struct Add {
        std::vector<std::string> names;
        bool operator==(const Add&) const = default;
    };
    struct Remove {
        std::vector<std::string> names;
        bool operator==(const Remove&) const = default;
    };
    // The names replace whatever the file carries.
    struct Set {
        std::vector<std::string> names;
        bool operator==(const Set&) const = default;
    };
    struct Clear {
        bool operator==(const Clear&) const = default;
    };

    using Case = std::variant<Add, Remove, Set, Clear>;
    Case value;

    Operation(Add add) : value(std::move(add)) {}
    Operation(Remove remove) : value(std::move(remove)) {}
    Operation(Set set) : value(std::move(set)) {}
    Operation(Clear clear) : value(clear) {}

    // "add", "remove", "set" or "clear".
    std::string_view label() const;

    bool operator==(const Operation&) const = default;
};

} // namespace veltrip::FinderTags
