#pragma once

#include <optional>
#include <string>
#include <vector>

namespace veltrip::testing {

// Sets and unsets environment variables for a test and puts each one back as it was when the object
// goes, so that the tests after it in the same process find the environment they started with.
class ScopedEnvironment {
public:
    ScopedEnvironment() = default;
    ~ScopedEnvironment();
    ScopedEnvironment(const ScopedEnvironment&) = delete;
    ScopedEnvironment& operator=(const ScopedEnvironment&) = delete;

    void set(const std::string& name, const std::string& value);
    void unset(const std::string& name);

private:
    void remember(const std::string& name);

    // Each variable changed, with the value it had first; none when it was unset.
    std::vector<std::pair<std::string, std::optional<std::string>>> saved_;
};

} // namespace veltrip::testing
